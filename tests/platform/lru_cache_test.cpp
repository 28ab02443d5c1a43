#include "LruCache.h"

#include <gtest/gtest.h>

namespace {

// Entries of 1000 bytes each in a budget that holds three: the fourth gives up the least recently
// used one, which a lookup just before has changed; an entry larger than the budget is handed out
// but not kept; a smaller budget gives up entries at once.
TEST(LruCache, GivesUpTheLeastRecentlyUsedWithinTheBudget) {
  using TCache = TLruCache<int, int>;
  const size_t entry = 1000 + TCache::kEntryOverhead;
  TCache cache(3 * entry + 10);
  for (int k = 1; k <= 3; ++k) cache.Insert(k, 10 * k, 1000);
  ASSERT_NE(cache.Find(1), nullptr);  // 2 is now the least recently used
  cache.Insert(4, 40, 1000);
  EXPECT_EQ(cache.Find(2), nullptr);
  for (int k : {1, 3, 4}) {
    ASSERT_NE(cache.Find(k), nullptr) << k;
    EXPECT_EQ(*cache.Find(k), 10 * k);
  }
  EXPECT_EQ(cache.Bytes(), 3 * entry);
  EXPECT_EQ(cache.Insert(5, 50, 10 * entry), 50);
  EXPECT_EQ(cache.Find(5), nullptr);
  EXPECT_LE(cache.Bytes(), cache.Budget());
  cache.SetBudget(entry);
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_LE(cache.Bytes(), entry);
}

}  // namespace
