#include "KVL_xmlescape.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "KVL_cp1252.h"
#include "KVL_utf8.h"

namespace {

constexpr std::array<std::pair<std::string_view, char>, 5> kEntities = {
    {{"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}}};

void AppendReference(std::string& Out, char32_t Code) {
  Out += "&#";
  Out += std::to_string(static_cast<uint32_t>(Code));
  Out += ';';
}

// The reference that starts at Text[0] ("&"): appends its character and returns its length, or
// returns 0 when it is none of the five entities nor a numeric reference to a Unicode scalar.
size_t DecodeReference(std::string& Out, std::string_view Text) {
  for (const auto& [entity, c] : kEntities) {
    if (Text.starts_with(entity)) {
      Out += c;
      return entity.size();
    }
  }
  if (!Text.starts_with("&#")) return 0;
  const bool hex = Text.size() > 2 && (Text[2] == 'x' || Text[2] == 'X');
  const size_t digits = hex ? 3 : 2;
  const size_t end = Text.find(';', digits);
  // Eight digits hold every code point, so longer runs need not be converted.
  if (end == std::string_view::npos || end == digits || end - digits > 8) return 0;
  uint32_t code = 0;
  const auto [ptr, ec] = std::from_chars(Text.data() + digits, Text.data() + end, code,
                                         hex ? 16 : 10);
  if (ec != std::errc() || ptr != Text.data() + end) return 0;
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  Utf8Append(Out, code);
  return end + 1;
}

}  // namespace

void AppendXmlEscaped(std::string& Out, const std::string& Text) {
  for (size_t i = 0; i < Text.size();) {
    const char c = Text[i];
    const size_t length = Utf8CharLength(Text, i);
    if (length > 1) {
      if (Utf8ToWindows1252(Text.substr(i, length)) == "?") {
        AppendReference(Out, Utf8Decode(Text, i, length));
      } else {
        Out.append(Text, i, length);
      }
    } else if (c == '&') {
      Out += "&amp;";
    } else if (c == '"') {
      Out += "&quot;";
    } else if (c == '<') {
      Out += "&lt;";
    } else if (c == '>') {
      Out += "&gt;";
    } else if (static_cast<unsigned char>(c) < 32) {
      AppendReference(Out, static_cast<unsigned char>(c));
    } else {
      Out += c;
    }
    i += length;
  }
}

std::string XmlEscaped(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  AppendXmlEscaped(out, Text);
  return out;
}

std::string XmlUnescaped(std::string_view Text) {
  if (Text.find('&') == std::string_view::npos) return std::string(Text);
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const size_t taken = Text[i] == '&' ? DecodeReference(out, Text.substr(i)) : 0;
    if (taken == 0) {
      out += Text[i];
      ++i;
    } else {
      i += taken;
    }
  }
  return out;
}
