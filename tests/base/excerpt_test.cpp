#include <gtest/gtest.h>

#include <string>

#include "KVL_excerpt.h"

namespace {

TEST(QuotedExcerpt, ShortTextsWhole) {
  EXPECT_EQ(QuotedExcerpt(""), "\"\"");
  EXPECT_EQ(QuotedExcerpt("1.5e"), "\"1.5e\"");
  const std::string exact(kExcerptBytes, 'x');
  EXPECT_EQ(QuotedExcerpt(exact), '"' + exact + '"');
}

TEST(QuotedExcerpt, LongTextsCutAtACharacter) {
  const std::string fill(kExcerptBytes - 1, 'x');
  const struct {
    std::string Text, Expected;
  } cases[] = {
      {std::string(200'000'000, '7'), '"' + std::string(kExcerptBytes, '7') + "\"..."},
      // "ü" (2 bytes) and "€" (3 bytes) across the cut stay whole, left out.
      {fill + "\u00FC" + "tail", '"' + fill + "\"..."},
      {fill.substr(1) + "\u20AC" + "tail", '"' + fill.substr(1) + "\"..."},
      // Stray continuation bytes are no character: cut where the length says.
      {std::string(50, '\x80'), '"' + std::string(kExcerptBytes, '\x80') + "\"..."},
  };
  for (const auto& c : cases) {
    const std::string quoted = QuotedExcerpt(c.Text);
    EXPECT_EQ(quoted, c.Expected) << c.Text.substr(0, 60);
    EXPECT_LE(quoted.size(), kExcerptBytes + 5);
  }
}

}  // namespace
