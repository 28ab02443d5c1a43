// Entries kept within a byte budget: when a new entry would exceed it, the least recently used
// ones are given up first. Looking an entry up allocates nothing, so that drawing from a warm
// cache costs no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

template <typename TKey, typename TValue, typename THash = std::hash<TKey>>
class TLruCache {
 public:
  // What an entry costs besides its own bytes: the list node and the index slot.
  static constexpr size_t kEntryOverhead = sizeof(TKey) + sizeof(TValue) + 64;

  explicit TLruCache(size_t Budget) : FBudget(Budget) {}

  // The value kept under Key, now the most recently used; null when there is none.
  template <typename TLookup>
  TValue* Find(const TLookup& Key) {
    const auto found = FIndex.find(Key);
    if (found == FIndex.end()) return nullptr;
    FEntries.splice(FEntries.begin(), FEntries, found->second);
    return &found->second->Value;
  }

  // Keeps Value under Key, which is not kept yet; Bytes is what Value holds beyond its own size.
  // Values found earlier may be given up to make room. An entry larger than the whole budget is
  // not kept: the returned value then lives until the next Insert or Clear.
  TValue& Insert(TKey Key, TValue Value, size_t Bytes) {
    const size_t cost = Bytes + kEntryOverhead + 2 * KeyBytes(Key);  // list and index
    if (cost > FBudget) {
      ++FGeneration;
      FOverflow = std::move(Value);
      return FOverflow;
    }
    Trim(FBudget - cost);
    FEntries.push_front({std::move(Key), std::move(Value), cost});
    FIndex.emplace(FEntries.front().Key, FEntries.begin());
    FBytes += cost;
    return FEntries.front().Value;
  }

  void SetBudget(size_t Budget) {
    FBudget = Budget;
    Trim(FBudget);
  }
  size_t Budget() const { return FBudget; }
  size_t Bytes() const { return FBytes; }
  size_t Count() const { return FEntries.size(); }
  // Changes whenever a value handed out earlier may have gone, so that a caller may hold on to
  // values while it stays the same.
  uint64_t Generation() const { return FGeneration; }
  void Clear() {
    ++FGeneration;
    FIndex.clear();
    FEntries.clear();
    FBytes = 0;
  }

 private:
  struct TEntry {
    TKey Key;
    TValue Value;
    size_t Cost;
  };

  template <typename T>
  static size_t KeyBytes(const T& Key) {
    if constexpr (requires { Key.capacity(); }) {
      return Key.capacity();
    } else {
      return 0;
    }
  }

  // Gives up the least recently used entries until at most Limit bytes are kept.
  void Trim(size_t Limit) {
    while (FBytes > Limit && !FEntries.empty()) {
      ++FGeneration;
      FBytes -= FEntries.back().Cost;
      FIndex.erase(FEntries.back().Key);
      FEntries.pop_back();
    }
  }

  size_t FBudget;
  size_t FBytes = 0;
  uint64_t FGeneration = 0;
  std::list<TEntry> FEntries;  // most recently used first
  std::unordered_map<TKey, typename std::list<TEntry>::iterator, THash, std::equal_to<>> FIndex;
  TValue FOverflow;
};
