#include "KVL_excerpt.h"

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

constexpr std::size_t kLongestSequence = 4;

}  // namespace

std::string QuotedExcerpt(std::string_view Text) {
  if (Text.size() <= kExcerptBytes) return '"' + std::string(Text) + '"';
  std::size_t cut = kExcerptBytes;
  // Back to the start of the character the cut falls in; a run of stray continuation bytes is
  // no character to keep whole.
  for (std::size_t back = 1; back < kLongestSequence && IsContinuation(Text[cut]); ++back) --cut;
  if (IsContinuation(Text[cut])) cut = kExcerptBytes;
  return '"' + std::string(Text.substr(0, cut)) + "\"...";
}
