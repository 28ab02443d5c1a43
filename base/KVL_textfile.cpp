#include "KVL_textfile.h"

#include <algorithm>
#include <array>
#include <cstring>


// ---- text file ---------------------------------------------------------------------------------

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kWriteChunk = 64 * 1024;

TFileMode FileModeFor(TTextFileMode Mode) {
  switch (Mode) {
    case tmRead: return fmOpenRead;
    case tmRewrite: return fmCreate;
    case tmAppend: return fmOpenWrite;
  }
  return fmOpenRead;
}

}  // namespace

TTextFile::TTextFile(const std::string& Path, TTextFileMode Mode)
    : FOwnedFile(std::make_unique<TFileStream>(Path, FileModeFor(Mode))),
      FStream(FOwnedFile.get()),
      FName("file \"" + Path + "\""),
      FMode(Mode) {
  if (Mode == tmAppend) FStream->SetPosition(FStream->Size());
}

TTextFile::TTextFile(TStream& Stream, TTextFileMode Mode)
    : FStream(&Stream), FName("text stream"), FMode(Mode) {
  if (Mode == tmAppend) FStream->SetPosition(FStream->Size());
}

TTextFile::~TTextFile() {
  try {
    Close();
  } catch (const EFileError&) {  // documented: Close() reports it
  }
}

void TTextFile::Close() {
  if (FStream == nullptr) return;
  if (FMode == tmRead) {
    // A borrowed stream continues right behind what was taken from it.
    if (!FOwnedFile && FEnd > FPos) {
      FStream->SetPosition(FStream->Position() - static_cast<int64_t>(FEnd - FPos));
    }
  } else {
    FlushOutput();
    if (FOwnedFile) FOwnedFile->Flush();
  }
  FStream = nullptr;
  FOwnedFile.reset();
}

void TTextFile::CheckOpen(TTextFileMode For) const {
  if (FStream == nullptr) throw EFileError("cannot use " + FName + ": it is closed");
  if ((For == tmRead) != (FMode == tmRead)) {
    throw EFileError(std::string("cannot ") + (For == tmRead ? "read " : "write ") + FName +
                     ": it is open for " + (FMode == tmRead ? "reading" : "writing"));
  }
}

std::span<const uint8_t> TTextFile::Refill() {
  CheckOpen(tmRead);
  if (FBuffer.size() < kReadChunk) FBuffer.resize(kReadChunk);
  FPos = 0;
  FEnd = FStream->Read(FBuffer.data(), FBuffer.size());
  return {FBuffer.data(), FEnd};
}

bool TTextFile::Eof() { return PeekBytes().empty(); }

bool TTextFile::ReadLine(std::string& Line) {
  Line.clear();
  std::span<const uint8_t> bytes = PeekBytes();
  if (bytes.empty()) return false;
  // The bytes go straight into Line; only a line with bytes above 127 is decoded through a copy,
  // so a long plain line is held once.
  bool endedByLineFeed = false;
  bool plain = true;
  while (!bytes.empty()) {
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    const size_t taken = lf ? static_cast<const uint8_t*>(lf) - bytes.data() : bytes.size();
    plain = plain && std::all_of(bytes.data(), bytes.data() + taken,
                                 [](uint8_t b) { return b < 0x80; });
    Line.append(reinterpret_cast<const char*>(bytes.data()), taken);
    if (lf) {
      SkipBytes(taken + 1);
      endedByLineFeed = true;
      break;
    }
    SkipBytes(taken);
    bytes = PeekBytes();
  }
  if (endedByLineFeed && !Line.empty() && Line.back() == '\r') Line.pop_back();
  if (!plain) {
    std::string raw;
    raw.swap(Line);
    AppendWindows1252AsUtf8(Line, raw);
  }
  return true;
}

void TTextFile::Write(const std::string& Text) {
  CheckOpen(tmRewrite);
  FOutput += Utf8ToWindows1252(Text);
  if (FOutput.size() >= kWriteChunk) FlushOutput();
}

void TTextFile::WriteLine(const std::string& Text) {
  Write(Text);
  FOutput += "\r\n";
}

void TTextFile::FlushOutput() {
  if (FOutput.empty()) return;
  std::string pending;  // dropped even when the write fails, so that nothing is written twice
  pending.swap(FOutput);
  FStream->Write(pending.data(), pending.size());
}

void WriteTextFileAtomically(const std::string& Path,
                             const std::function<void(TTextFile&)>& Write) {
  WriteFileAtomically(Path, [&](TFileStream& Stream) {
    TTextFile file(Stream, tmRewrite);
    Write(file);
    file.Close();
  });
}
