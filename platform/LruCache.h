// Entries kept within a byte budget: when a new entry would exceed it, the least recently used
// ones are given up first. Looking an entry up allocates nothing, so that drawing from a warm
// cache costs no allocation. Each entry is one node of the index, linked in order of use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

template <typename TKey, typename TValue, typename THash = std::hash<TKey>>
class TLruCache {
 public:
  // What an entry costs besides its own bytes: the index node with its heap header and bucket.
  static constexpr size_t kEntryOverhead = sizeof(TKey) + sizeof(TValue) + 72;

  explicit TLruCache(size_t Budget) : FBudget(Budget) {}
  TLruCache(const TLruCache&) = delete;
  TLruCache& operator=(const TLruCache&) = delete;

  // The value kept under Key, now the most recently used; null when there is none.
  template <typename TLookup>
  TValue* Find(const TLookup& Key) {
    const auto found = FIndex.find(Key);
    if (found == FIndex.end()) return nullptr;
    TNode& node = found->second;
    Unlink(node);
    LinkFirst(node);
    return &node.Value;
  }

  // Keeps Value under Key, which is not kept yet; Bytes is what Value holds beyond its own size.
  // Values found earlier may be given up to make room. An entry larger than the whole budget is
  // not kept: the returned value then lives until the next Insert or Clear.
  TValue& Insert(TKey Key, TValue Value, size_t Bytes) {
    const size_t cost = Bytes + kEntryOverhead + KeyBytes(Key);
    if (cost > FBudget) {
      FOverflow = std::move(Value);
      return FOverflow;
    }
    Trim(FBudget - cost);
    const auto added = FIndex.try_emplace(std::move(Key)).first;
    TNode& node = added->second;
    node.Value = std::move(Value);
    node.Cost = cost;
    node.Key = &added->first;
    LinkFirst(node);
    FBytes += cost;
    return node.Value;
  }

  // Gives up the least recently used entry, if any.
  void GiveUpOldest() {
    if (FLast != nullptr) Trim(FBytes - FLast->Cost);
  }

  void SetBudget(size_t Budget) {
    FBudget = Budget;
    Trim(FBudget);
  }
  size_t Budget() const { return FBudget; }
  size_t Bytes() const { return FBytes; }
  size_t Count() const { return FIndex.size(); }
  void Clear() {
    FIndex.clear();
    FOverflow = TValue();
    FFirst = FLast = nullptr;
    FBytes = 0;
  }

 private:
  struct TNode {
    TValue Value;
    size_t Cost = 0;
    const TKey* Key = nullptr;
    TNode* Prev = nullptr;  // more recently used
    TNode* Next = nullptr;  // less recently used
  };

  template <typename T>
  static size_t KeyBytes(const T& Key) {
    if constexpr (requires { Key.capacity(); }) {
      return Key.capacity() > sizeof(Key) ? Key.capacity() : 0;  // beyond the inline buffer
    } else {
      return 0;
    }
  }

  void Unlink(TNode& Node) {
    (Node.Prev != nullptr ? Node.Prev->Next : FFirst) = Node.Next;
    (Node.Next != nullptr ? Node.Next->Prev : FLast) = Node.Prev;
    Node.Prev = Node.Next = nullptr;
  }
  void LinkFirst(TNode& Node) {
    Node.Next = FFirst;
    (FFirst != nullptr ? FFirst->Prev : FLast) = &Node;
    FFirst = &Node;
  }

  // Gives up the least recently used entries until at most Limit bytes are kept.
  void Trim(size_t Limit) {
    while (FBytes > Limit && FLast != nullptr) {
      TNode& last = *FLast;
      FBytes -= last.Cost;
      Unlink(last);
      FIndex.erase(FIndex.find(*last.Key));
    }
  }

  size_t FBudget;
  size_t FBytes = 0;
  std::unordered_map<TKey, TNode, THash, std::equal_to<>> FIndex;
  TNode* FFirst = nullptr;  // most recently used
  TNode* FLast = nullptr;
  TValue FOverflow;
};
