// Windows-1252, the system's 8-bit code page on every platform: text files are written in it and
// the 8-bit landmark texts hold it. The five bytes that the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) read as the code points of the same value and write back as those
// bytes, so that reading and rewriting never changes a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text of Windows-1252 bytes.
std::string Windows1252ToUtf8(std::string_view Bytes);
// Appends the UTF-8 text of Windows-1252 bytes to Out.
void AppendWindows1252AsUtf8(std::string& Out, std::string_view Bytes);
// Windows-1252 bytes of the first Limit characters of a UTF-8 text: one byte per character, "?"
// for every character that Windows-1252 cannot represent and for every byte that is not part of a
// well-formed sequence.
std::string Utf8ToWindows1252(const std::string& Text, std::size_t Limit = std::string::npos);
