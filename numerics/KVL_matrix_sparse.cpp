/*
 * Keeps the nonzero entries of a sparse integer matrix in one vector sorted by column, then by
 * row, so lookups and inserts find their place by binary search through LowerBound and Before. A
 * bounding box of the stored positions, widened by Widen on each new entry, lets Get answer 0 for
 * outside positions without searching. The capacity counter FNumAllocated grows in steps of
 * FAllocBy. Set and Append compute it before changing the list and store it only afterwards, so a
 * throw leaves count and list as they were.
 */
#include "KVL_matrix_sparse.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "KVL_numcore.h"

namespace {

// Strict order of the list, column first: (1,5) comes before (2,1) because column 1 < 2; rows
// decide only within one column.
bool Before(const TSpMatElemInt& e, int32_t Col, int32_t Row) {
  return e.colidx < Col || (e.colidx == Col && e.rowidx < Row);
}

}  // namespace

void TSparseIntStore::Reset(int32_t AllocBy) {
  // An AllocBy of 0 or below still gives a step of 1, so the capacity can always grow.
  const int32_t step = std::max(AllocBy, 1);
  // The capacity is a count; memory is taken as entries arrive.
  if (!StorageFits(static_cast<std::size_t>(step), sizeof(TSpMatElemInt))) throw std::bad_alloc();
  // Swapping with an empty vector gives up the memory, which clear() would keep.
  std::vector<TSpMatElemInt>().swap(FEntries);
  FAllocBy = step;
  FNumAllocated = step;
  // With low bounds INT32_MAX and high bounds 1, every Get on an empty store fails the box test,
  // and the first Widen sets the low bounds to that position.
  FLowCol = FLowRow = INT32_MAX;
  FHighCol = FHighRow = 1;
}

void TSparseIntStore::Release() {
  std::vector<TSpMatElemInt>().swap(FEntries);
  FNumAllocated = 0;
}

std::vector<TSpMatElemInt>::const_iterator TSparseIntStore::LowerBound(int32_t Col,
                                                                       int32_t Row) const {
  return std::lower_bound(FEntries.begin(), FEntries.end(), std::pair{Col, Row},
                          [](const TSpMatElemInt& e, const std::pair<int32_t, int32_t>& pos) {
                            return Before(e, pos.first, pos.second);
                          });
}

int32_t TSparseIntStore::Get(int32_t Col, int32_t Row) const {
  if (Col < FLowCol || Col > FHighCol || Row < FLowRow || Row > FHighRow) return 0;
  const auto it = LowerBound(Col, Row);
  return (it != FEntries.end() && it->colidx == Col && it->rowidx == Row) ? it->value : 0;
}

int32_t TSparseIntStore::CapacityForOneMore() const {
  // 64-bit arithmetic, so size + 1 and capacity + FAllocBy cannot overflow before the INT32_MAX
  // test; e.g. 4 entries, capacity 4, step 3 gives 7.
  const int64_t needed = static_cast<int64_t>(FEntries.size()) + 1;
  int64_t capacity = FNumAllocated;
  if (capacity < needed) capacity += FAllocBy;
  if (capacity > INT32_MAX ||
      !StorageFits(static_cast<std::size_t>(capacity), sizeof(TSpMatElemInt)))
    throw std::bad_alloc();
  return static_cast<int32_t>(capacity);
}

void TSparseIntStore::Widen(int32_t Col, int32_t Row) {
  FLowCol = std::min(FLowCol, Col);
  FHighCol = std::max(FHighCol, Col);
  FLowRow = std::min(FLowRow, Row);
  FHighRow = std::max(FHighRow, Row);
}

bool TSparseIntStore::Set(int32_t Col, int32_t Row, int32_t Value) {
  const auto it = LowerBound(Col, Row);
  if (it != FEntries.end() && it->colidx == Col && it->rowidx == Row) {
    // The iterator is const, so the entry is reached by its index to be rewritten.
    FEntries[static_cast<std::size_t>(it - FEntries.begin())].value = Value;
    return false;
  }
  const int32_t capacity = CapacityForOneMore();
  FEntries.insert(it, TSpMatElemInt{Col, Row, Value});  // no effect if it throws
  FNumAllocated = capacity;
  Widen(Col, Row);
  return true;
}

// No order check is made: an entry placed before a stored one breaks the sorted order that Get and
// Set rely on.
void TSparseIntStore::Append(int32_t Col, int32_t Row, int32_t Value) {
  const int32_t capacity = CapacityForOneMore();
  FEntries.push_back(TSpMatElemInt{Col, Row, Value});  // no effect if it throws
  FNumAllocated = capacity;
  Widen(Col, Row);
}

void TSparseIntStore::Crop(int32_t Nc, int32_t Nr) {
  // The low bounds are clamped so they never exceed the high ones; the box may stay wider than the
  // remaining entries, which only costs Get a search.
  FHighCol = std::min(FHighCol, Nc);
  FHighRow = std::min(FHighRow, Nr);
  FLowCol = std::min(FLowCol, FHighCol);
  FLowRow = std::min(FLowRow, FHighRow);
  std::erase_if(FEntries, [Nc, Nr](const TSpMatElemInt& e) {
    return e.colidx > Nc || e.rowidx > Nr;
  });
}

void TSparseIntStore::Transpose() {
  // Swapping the indices breaks the (column, row) order, e.g. (1,2),(2,1) become (2,1),(1,2), so
  // the list is sorted again.
  for (TSpMatElemInt& e : FEntries) std::swap(e.colidx, e.rowidx);
  std::swap(FLowCol, FLowRow);
  std::swap(FHighCol, FHighRow);
  std::sort(FEntries.begin(), FEntries.end(), [](const TSpMatElemInt& a, const TSpMatElemInt& b) {
    return std::tie(a.colidx, a.rowidx) < std::tie(b.colidx, b.rowidx);
  });
}

void TSparseIntStore::SetStoredValues(int32_t Value) {
  for (TSpMatElemInt& e : FEntries) e.value = Value;
}

void TSparseIntStore::MultiplyStoredValues(int32_t Factor) {
  // Absent positions are not touched and stay 0, which any factor keeps at 0.
  for (TSpMatElemInt& e : FEntries) e.value = ArithMul(e.value, Factor);
}
