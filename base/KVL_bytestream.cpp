#include "KVL_bytestream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include <fcntl.h>  // open, O_TMPFILE, linkat: the file system interface of the platform
#include <sys/stat.h>
#include <unistd.h>

size_t TMemoryStream::Read(void* Buffer, size_t Count) {
  const size_t n = std::min(Count, FBytes.size() - FPosition);
  if (n > 0) std::memcpy(Buffer, FBytes.data() + FPosition, n);
  FPosition += n;
  return n;
}

size_t TMemoryStream::Write(const void* Buffer, size_t Count) {
  if (Count == 0) return 0;
  if (FPosition + Count > FBytes.size()) FBytes.resize(FPosition + Count);
  std::memcpy(FBytes.data() + FPosition, Buffer, Count);
  FPosition += Count;
  return Count;
}

void TMemoryStream::SetPosition(int64_t Position) {
  FPosition = static_cast<size_t>(std::clamp<int64_t>(Position, 0, Size()));
}

void TMemoryStream::Clear() {
  FBytes.clear();
  FPosition = 0;
}

// ---- file stream -------------------------------------------------------------------------------

namespace {

std::string FileMessage(const char* What, const std::string& Path, int Error) {
  return std::string("cannot ") + What + " file \"" + Path + "\": " + std::strerror(Error);
}

}  // namespace

TFileStream::TFileStream(const std::string& Path, TFileMode Mode) : FPath(Path) {
  const char* how = "rb";
  switch (Mode) {
    case fmOpenRead: how = "rb"; break;
    case fmOpenWrite:
    case fmOpenReadWrite: how = "r+b"; break;
    case fmCreate: how = "w+b"; break;
    case fmCreateNew: how = "w+bx"; break;
  }
  FFile = std::fopen(Path.c_str(), how);
  if (FFile == nullptr) Fail(Mode == fmCreate || Mode == fmCreateNew ? "create" : "open");
  FCanRead = Mode != fmOpenWrite;
  FCanWrite = Mode != fmOpenRead;
}

TFileStream::TFileStream(int Descriptor, const std::string& Path) : FPath(Path) {
  FFile = ::fdopen(Descriptor, "w+b");
  if (FFile == nullptr) {
    const int error = errno;
    ::close(Descriptor);
    throw EFileError(FileMessage("create", Path, error));
  }
  FCanRead = true;
  FCanWrite = true;
}

TFileStream::~TFileStream() { std::fclose(FFile); }

void TFileStream::Fail(const char* What) const {
  throw EFileError(FileMessage(What, FPath, errno));
}

// C streams need a seek between a read and a following write (and the other way round).
void TFileStream::SwitchTo(TLastOp Op) {
  if (FLastOp != TLastOp::None && FLastOp != Op && fseeko(FFile, 0, SEEK_CUR) != 0) Fail("seek in");
  FLastOp = Op;
}

size_t TFileStream::Read(void* Buffer, size_t Count) {
  if (!FCanRead) throw EFileError("cannot read file \"" + FPath + "\": opened for writing only");
  if (Count == 0) return 0;
  SwitchTo(TLastOp::Read);
  const size_t n = std::fread(Buffer, 1, Count, FFile);
  if (n < Count && std::ferror(FFile)) Fail("read");
  return n;
}

size_t TFileStream::Write(const void* Buffer, size_t Count) {
  if (!FCanWrite) throw EFileError("cannot write file \"" + FPath + "\": opened for reading only");
  if (Count == 0) return 0;
  SwitchTo(TLastOp::Write);
  if (std::fwrite(Buffer, 1, Count, FFile) != Count) Fail("write");
  return Count;
}

int64_t TFileStream::Position() const {
  const off_t position = ftello(FFile);
  if (position < 0) Fail("tell position in");
  return position;
}

void TFileStream::SetPosition(int64_t Position) {
  if (fseeko(FFile, std::clamp<int64_t>(Position, 0, Size()), SEEK_SET) != 0) Fail("seek in");
  FLastOp = TLastOp::None;
}

int64_t TFileStream::Size() const {
  const off_t here = ftello(FFile);
  if (here < 0 || fseeko(FFile, 0, SEEK_END) != 0) Fail("seek in");
  const off_t size = ftello(FFile);
  if (size < 0 || fseeko(FFile, here, SEEK_SET) != 0) Fail("seek in");
  return size;
}

void TFileStream::Flush(bool ToDisk) {
  if (std::fflush(FFile) != 0) Fail("write");
  if (ToDisk && fsync(fileno(FFile)) != 0) Fail("write");
}

// ---- atomic replacement ------------------------------------------------------------------------

namespace {

// The file a path names, through any chain of symbolic links: a save replaces the target and
// keeps the link.
std::filesystem::path LinkTarget(const std::string& Path) {
  constexpr int kMaxLinks = 40;  // the system's own limit on a chain of links
  std::filesystem::path target(Path);
  std::error_code error;
  for (int i = 0; i < kMaxLinks && std::filesystem::is_symlink(target, error); ++i) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// A short name of our own in Directory, so that a target name of any allowed length still
// leaves room for it.
std::string TemporaryName(const std::filesystem::path& Directory) {
  static std::minstd_rand names(std::random_device{}());
  return (Directory / (".velmo-" + std::to_string(names() % 1000000) + ".tmp")).string();
}

[[noreturn]] void FailOn(const char* What, const std::string& Path, int Error) {
  throw EFileError(FileMessage(What, Path, Error));
}

}  // namespace

std::string AtomicReplacementName(const std::string& Target) {
  // The same name for every save of Target, so that a leftover does not stay for good.
  const std::filesystem::path target(Target);
  uint32_t hash = 2166136261u;  // FNV-1a of the file name
  for (const unsigned char c : target.filename().string()) hash = (hash ^ c) * 16777619u;
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  return (directory / (".velmo-" + std::to_string(hash) + ".new")).string();
}

void WriteFileAtomically(const std::string& Path, const std::function<void(TFileStream&)>& Write) {
  const std::filesystem::path target = LinkTarget(Path);
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  struct stat existing {};
  const bool replaces = ::stat(target.c_str(), &existing) == 0;
  // The new file has no name while it is written (O_TMPFILE), so a process killed meanwhile
  // leaves nothing behind; file systems without it get a named temporary file.
  std::string named;  // the temporary's name, once it has one
  int fd = -1;
#ifdef O_TMPFILE
  // Linking the file into place goes through /proc/self/fd.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      FailOn("create", Path, errno);
    }
  }
#endif
  for (int attempt = 0; fd < 0; ++attempt) {
    named = TemporaryName(directory);
    fd = ::open(named.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) FailOn("create", Path, errno);
  }
  std::unique_ptr<TFileStream> stream;
  bool ownDescriptor = true;  // until the stream takes it over
  try {
    if (replaces && ::fchmod(fd, existing.st_mode & 07777) != 0) FailOn("create", Path, errno);
    ownDescriptor = false;
    stream = std::make_unique<TFileStream>(fd, Path);
    Write(*stream);
    stream->Flush(true);
    if (named.empty()) {
      // Linked straight to the target when there is none; otherwise to a name of our own that
      // the rename below takes away at once.
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (!replaces && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(),
                                AT_SYMLINK_FOLLOW) == 0) {
        return;
      }
      const std::string replacement = AtomicReplacementName(target.string());
      ::unlink(replacement.c_str());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, replacement.c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
        named = replacement;
      }
      // Another process saving the same file at this very moment holds the name.
      for (int attempt = 0; named.empty(); ++attempt) {
        const std::string name = TemporaryName(directory);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          named = name;
        } else if (errno != EEXIST || attempt == 100) {
          FailOn("create", Path, errno);
        }
      }
    }
    if (::rename(named.c_str(), target.c_str()) != 0) FailOn("create", Path, errno);
    stream.reset();
  } catch (...) {
    stream.reset();
    if (ownDescriptor) ::close(fd);
    if (!named.empty()) ::unlink(named.c_str());
    throw;
  }
}
