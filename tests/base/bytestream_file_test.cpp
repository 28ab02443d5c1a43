#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KVL_bytestream.h"
#include "textfile_fixture.h"

using FileStreamTest = TempDirTest;

TEST_F(FileStreamTest, WritesReadsAndSeeks) {
  const std::string path = PathOf("data.bin");
  {
    TFileStream out(path, fmCreate);
    EXPECT_EQ(out.Write("hello world", 11), 11u);
    EXPECT_EQ(out.Size(), 11);
    out.SetPosition(6);
    char word[5] = {};
    EXPECT_EQ(out.Read(word, 5), 5u);  // reading right after writing in the same stream
    EXPECT_EQ(std::string(word, 5), "world");
    out.SetPosition(0);
    out.Write("J", 1);
    EXPECT_EQ(out.Position(), 1);
    out.SetPosition(-5);
    EXPECT_EQ(out.Position(), 0);
    out.SetPosition(1000);  // clamped to the size
    EXPECT_EQ(out.Position(), 11);
  }
  EXPECT_EQ(ReadBytes(path), "Jello world");

  TFileStream in(path, fmOpenRead);
  char buffer[32];
  in.SetPosition(9);
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 2u);  // the end of the file is not an error
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
}

TEST_F(FileStreamTest, OpenModesKeepOrReplaceContents) {
  const std::string path = PathOf("modes.bin");
  WriteBytes(path, "abcdef");
  {
    TFileStream rw(path, fmOpenWrite);
    EXPECT_EQ(rw.Position(), 0);
    rw.Write("XY", 2);
  }
  EXPECT_EQ(ReadBytes(path), "XYcdef");
  { TFileStream created(path, fmCreate); }
  EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(FileStreamTest, ErrorsNameTheFileAndTheReason) {
  const std::string missing = PathOf("missing.bin");
  try {
    TFileStream in(missing, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
  EXPECT_THROW(TFileStream(PathOf("no/dir/x.bin"), fmCreate), EFileError);

  const std::string existing = PathOf("existing.bin");
  WriteBytes(existing, "x");
  EXPECT_THROW(TFileStream(existing, fmCreateNew), EFileError);
  EXPECT_EQ(ReadBytes(existing), "x");

  TFileStream readOnly(existing, fmOpenRead);
  EXPECT_THROW(readOnly.Write("y", 1), EFileError);
  TFileStream writeOnly(existing, fmOpenWrite);
  char c;
  EXPECT_THROW(writeOnly.Read(&c, 1), EFileError);
}

TEST_F(FileStreamTest, AtomicWriteReplacesOnlyOnSuccess) {
  const std::string path = PathOf("target.bin");
  WriteBytes(path, "old");
  WriteFileAtomically(path, [](TFileStream& s) { s.Write("new", 3); });
  EXPECT_EQ(ReadBytes(path), "new");

  EXPECT_THROW(WriteFileAtomically(path,
                                   [](TFileStream& s) {
                                     s.Write("half", 4);
                                     throw EFileError("disk full");
                                   }),
               EFileError);
  EXPECT_EQ(ReadBytes(path), "new");
  // Nothing is left behind beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 1);

  EXPECT_THROW(WriteFileAtomically(PathOf("no/dir/x.bin"), [](TFileStream&) {}), EFileError);
  // The temporary name is short whatever the target's: names up to the system's limit are
  // replaced, longer ones fail without leaving anything behind.
  const std::string longName = PathOf(std::string(255, 'n'));
  WriteBytes(longName, "old");
  WriteFileAtomically(longName, [](TFileStream& s) { s.Write("new", 3); });
  EXPECT_EQ(ReadBytes(longName), "new");
  EXPECT_THROW(WriteFileAtomically(PathOf(std::string(256, 'n')), [](TFileStream&) {}),
               EFileError);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 2);
}

TEST_F(FileStreamTest, AtomicWriteKeepsTheModeAndWritesThroughALink) {
  const std::string path = PathOf("private.bin");
  WriteBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  WriteFileAtomically(path, [](TFileStream& s) { s.Write("new", 3); });
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  const std::string link = PathOf("link.bin");
  std::filesystem::create_symlink("private.bin", link);
  WriteFileAtomically(link, [](TFileStream& s) { s.Write("linked", 6); });
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(path), "linked");
}

// Saves killed at random moments: the target is always the old or the new file, whole, and no
// temporary file stays behind.
TEST_F(FileStreamTest, AtomicWriteKilledMidwayLeavesNothingBehind) {
  const std::string path = PathOf("target.bin");
  const std::string old(1000, 'o');
  const std::string fresh(8'000'000, 'n');
  WriteBytes(path, old);
  std::minstd_rand delays(7);
  for (int round = 0; round < 40; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WriteFileAtomically(path, [&](TFileStream& s) {
        for (size_t at = 0; at < fresh.size(); at += 4096) {
          s.Write(fresh.data() + at, std::min<size_t>(4096, fresh.size() - at));
        }
      });
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delays() % 30000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string now = ReadBytes(path);
    EXPECT_TRUE(now == old || now == fresh) << "round " << round << ": " << now.size() << " bytes";
    // A kill between linking the finished file and renaming it may leave its one name for the
    // file, which the next save of the target takes away; nothing else may stay.
    EXPECT_LE(std::distance(std::filesystem::directory_iterator(FDir), {}), 2) << "round " << round;
  }
  WriteFileAtomically(path, [&](TFileStream& s) { s.Write(old.data(), old.size()); });
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 1);
}

TEST_F(FileStreamTest, AtomicWriteRemovesWhatASaveKilledBeforeItsRenameLeft) {
  const std::string path = PathOf("target.bin");
  WriteBytes(path, "old");
  WriteBytes(AtomicReplacementName(path), "new, never renamed");
  WriteFileAtomically(path, [](TFileStream& s) { s.Write("new", 3); });
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 1);
}
