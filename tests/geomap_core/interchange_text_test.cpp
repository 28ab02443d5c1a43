// The texts of interchange files: what loading takes as a file, and the line of a byte when a
// reader asks for many of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "KVL_geomap_interchange.h"

namespace {

TEST(InterchangeTextTest, LoadsARegularFileAndRefusesWhatIsNotOne) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmo_interchange_text_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "d.gpx");
  std::ofstream(dir / "f.gpx", std::ios::binary) << "<gpx/>\n";

  std::string text = "unchanged";
  EXPECT_FALSE(LoadInterchangeText((dir / "d.gpx").string(), text));
  EXPECT_FALSE(LoadInterchangeText((dir / "missing.gpx").string(), text));
  EXPECT_FALSE(LoadInterchangeText("/dev/zero", text));
  EXPECT_EQ(text, "unchanged");
  ASSERT_TRUE(LoadInterchangeText((dir / "f.gpx").string(), text));
  EXPECT_EQ(text, "<gpx/>\n");
  std::filesystem::remove_all(dir);
}

TEST(InterchangeTextTest, LineCounterAgreesWithCountingFromTheStart) {
  const std::string text = "a\nbb\n\nccc\r\nd";
  const std::size_t offsets[] = {0, 1, 2, 5, 6, 6, 11, 12, 40, 3, 0, 7};
  TLineCounter counter(text);
  for (const std::size_t offset : offsets) {
    const std::size_t end = std::min(offset, text.size());
    const int64_t expected = 1 + std::count(text.begin(), text.begin() + end, '\n');
    EXPECT_EQ(counter.LineOf(offset), expected) << offset;
    EXPECT_EQ(LineOfOffset(text, offset), expected) << offset;
  }
}

}  // namespace
