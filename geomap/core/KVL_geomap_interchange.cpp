#include "KVL_geomap_interchange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <iterator>
#include <limits>
#include <vector>

#include "KVL_bytestream.h"

TInterchangeResult InterchangeFailure(int64_t Line, const std::string& Reason) {
  TInterchangeResult result;
  result.Line = Line;
  result.Message = Line > 0 ? "line " + std::to_string(Line) + ": " + Reason : Reason;
  return result;
}

int64_t LineOfOffset(std::string_view Text, std::size_t Offset) {
  return TLineCounter(Text).LineOf(Offset);
}

int64_t TLineCounter::LineOf(std::size_t Offset) {
  const std::size_t end = std::min(Offset, FText.size());
  if (end < FOffset) {
    FOffset = 0;
    FLine = 1;
  }
  FLine += std::count(FText.begin() + static_cast<std::ptrdiff_t>(FOffset),
                      FText.begin() + static_cast<std::ptrdiff_t>(end), '\n');
  FOffset = end;
  return FLine;
}

bool LoadInterchangeText(const std::string& Path, std::string& Text) {
  // A directory opens for reading and reports a size of 2^63 - 1.
  std::error_code error;
  if (!std::filesystem::is_regular_file(Path, error)) return false;
  try {
    TFileStream file(Path, fmOpenRead);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
    Text = std::move(bytes);
    return true;
  } catch (const EFileError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

void SaveInterchangeText(const std::string& Path, const std::string& Text) {
  WriteFileAtomically(Path, [&Path, &Text](TFileStream& file) {
    if (file.Write(Text.data(), Text.size()) != Text.size()) {
      throw EFileError("cannot write file \"" + Path + "\"");
    }
  });
}

void TInterchangeOutput::Flush() {
  if (!FStream || FBuffer.empty()) return;
  if (FStream->Write(FBuffer.data(), FBuffer.size()) != FBuffer.size()) {
    throw EFileError("cannot write the whole text");
  }
  FBuffer.clear();
}

bool TInterchangeInput::More() {
  if (!FStream) return false;
  // Move the window to the front of the buffer before it grows, so the buffer stays about the
  // size of the window.
  const std::size_t start = FBuffer.size() - FWindow.size();
  FBuffer.erase(0, start);
  const std::size_t size = FBuffer.size();
  FBuffer.resize(size + FBlockSize);
  const std::size_t read = FStream->Read(FBuffer.data() + size, FBlockSize);
  FBuffer.resize(size + read);
  FWindow = FBuffer;
  return read > 0;
}

void TInterchangeInput::Drop(std::size_t Count) {
  Count = std::min(Count, FWindow.size());
  FDroppedLines += std::count(FWindow.begin(), FWindow.begin() + static_cast<std::ptrdiff_t>(Count),
                              '\n');
  FDropped += Count;
  FWindow.remove_prefix(Count);
}

int64_t TInterchangeInput::LineAt(std::size_t Offset) const {
  const std::size_t end = std::min(Offset, FWindow.size());
  return 1 + FDroppedLines +
         std::count(FWindow.begin(), FWindow.begin() + static_cast<std::ptrdiff_t>(end), '\n');
}

std::string InterchangeNumber(double Value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(std::begin(buffer), std::end(buffer), Value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string_view InterchangeTrimmed(std::string_view Text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!Text.empty() && blank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && blank(Text.back())) Text.remove_suffix(1);
  return Text;
}

std::vector<std::string_view> InterchangeFields(std::string_view Line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = Line.find(',', start);
    fields.push_back(InterchangeTrimmed(Line.substr(start, comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

bool TInterchangeLines::Next(std::string_view& Line) {
  if (FStart >= FText.size()) return false;
  std::size_t end = FText.find('\n', FStart);
  if (end == std::string_view::npos) end = FText.size();
  Line = InterchangeTrimmed(FText.substr(FStart, end - FStart));
  FStart = end + 1;
  ++FNumber;
  return true;
}

std::optional<int32_t> InterchangeWholePixel(double Value) {
  const double rounded = std::nearbyint(Value);
  if (!(std::abs(rounded) <= std::numeric_limits<int32_t>::max())) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

bool ParseInterchangeNumber(std::string_view Text, double& Value) {
  Text = InterchangeTrimmed(Text);
  // from_chars takes no "+"; a sign before a second sign is not a number.
  if (Text.size() > 1 && Text.front() == '+' && Text[1] != '-') Text.remove_prefix(1);
  double parsed = 0.0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), parsed);
  if (Text.empty() || ec != std::errc() || end != Text.data() + Text.size()) return false;
  if (!std::isfinite(parsed)) return false;
  Value = parsed;
  return true;
}
