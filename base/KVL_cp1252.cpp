#include "KVL_cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "KVL_utf8.h"

namespace {

// Code points of the bytes 0x80..0x9F; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char kUnrepresentable = '?';

char32_t CodePointOf(uint8_t Byte) {
  return Byte >= 0x80 && Byte < 0xA0 ? kHighControls[Byte - 0x80] : Byte;
}

char ByteOf(char32_t CodePoint) {
  if (CodePoint < 0x80 || (CodePoint >= 0xA0 && CodePoint <= 0xFF)) {
    return static_cast<char>(CodePoint);
  }
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == CodePoint) return static_cast<char>(0x80 + i);
  }
  return kUnrepresentable;
}

}  // namespace

void AppendWindows1252AsUtf8(std::string& Out, std::string_view Bytes) {
  size_t i = 0;
  while (i < Bytes.size()) {
    size_t ascii = i;  // copy runs of ASCII in one piece
    while (ascii < Bytes.size() && static_cast<uint8_t>(Bytes[ascii]) < 0x80) ++ascii;
    Out.append(Bytes.data() + i, ascii - i);
    if (ascii == Bytes.size()) break;
    Utf8Append(Out, CodePointOf(static_cast<uint8_t>(Bytes[ascii])));
    i = ascii + 1;
  }
}

std::string Windows1252ToUtf8(std::string_view Bytes) {
  std::string text;
  text.reserve(Bytes.size());
  AppendWindows1252AsUtf8(text, Bytes);
  return text;
}

std::string Utf8ToWindows1252(const std::string& Text, size_t Limit) {
  std::string bytes;
  bytes.reserve(std::min(Text.size(), Limit));
  for (size_t i = 0; i < Text.size() && bytes.size() < Limit;) {
    // A run of ASCII characters is its own bytes: copied at once (most lines are all ASCII).
    const size_t room = Limit - bytes.size();
    const size_t stop = Text.size() - i <= room ? Text.size() : i + room;
    size_t run = i;
    while (run < stop && static_cast<uint8_t>(Text[run]) < 0x80) ++run;
    if (run > i) {
      bytes.append(Text, i, run - i);
      i = run;
      continue;
    }
    const size_t length = Utf8CharLength(Text, i);
    if (length == 1 && static_cast<uint8_t>(Text[i]) >= 0x80) {
      bytes.push_back(kUnrepresentable);  // not part of a well-formed sequence
    } else {
      bytes.push_back(ByteOf(Utf8Decode(Text, i, length)));
    }
    i += length;
  }
  return bytes;
}
