/*
 * Checks the sparse storage mode of TIntMatrix against its dense mode. Tests make sparse matrices
 * through the Sparse helper, write elements with SetElement, and read the entry list back through
 * ListOf, along with counts, capacity and change notifications. Other tests convert between modes
 * with ArrayToSparse and SparseToArray, transpose, resize or clone, then compare elements or
 * CRCofData with a dense matrix that holds the same values. A randomised test replays its writes
 * into a plain grid and compares every element after each stage. Very large allocation steps are
 * expected to raise EKVLMatrixError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "KVL_matrix.h"
#include "raises.h"

namespace {

using Positions = std::vector<std::pair<int32_t, int32_t>>;

// Collects (column, row) pairs in list order, so comparing with a Positions literal checks both
// which positions are stored and how they are sorted; values are left out.
Positions ListOf(const TIntMatrix& m) {
  Positions list;
  for (const TSpMatElemInt& e : m.SparseEntries()) list.emplace_back(e.colidx, e.rowidx);
  return list;
}

// Creates the matrix with no owner, so the unique_ptr is what frees it.
std::unique_ptr<TIntMatrix> Sparse(int32_t allocBy) {
  return std::unique_ptr<TIntMatrix>(TIntMatrix::CreateSparse(nullptr, allocBy));
}

}  // namespace

TEST(SparseMatrix, CreateSparseIsEmpty) {
  auto m = Sparse(0);
  EXPECT_TRUE(m->IsSparse());
  EXPECT_EQ(m->NrOfColumns(), 0);
  EXPECT_EQ(m->NrOfRows(), 0);
  // A step of 0 is stored as 1, and one slot is counted even with no entries.
  EXPECT_EQ(m->SparseAllocBy(), 1);
  EXPECT_EQ(m->SparseNumAllocated(), 1);
  EXPECT_EQ(m->SparseNumElem(), 0);
  EXPECT_EQ(m->SparseLowCol(), INT32_MAX);
  EXPECT_EQ(m->SparseHighCol(), 1);
  TComponent owner;
  TIntMatrix* owned = TIntMatrix::CreateSparse(&owner, 4);
  EXPECT_EQ(owned->Owner(), &owner);  // deleted with the owner
}

TEST(SparseMatrix, WritesKeepTheListSortedAndGrowTheCounts) {
  auto m = Sparse(2);
  int changes = 0;
  // Counts OnChange calls; the two ignored writes below add nothing, which leaves 3.
  m->SetOnChange([&](void*) { ++changes; });
  m->SetElement(3, 5, 7);
  m->SetElement(1, 2, 8);
  m->SetElement(3, 1, 9);
  m->SetElement(0, 1, 1);  // ignored, silent
  // A negative row is dropped just like column 0.
  m->SetElement(1, -1, 1);
  // Sorted by column, then row, whatever the write order: (3, 5) was written first but ends last.
  EXPECT_EQ(ListOf(*m), (Positions{{1, 2}, {3, 1}, {3, 5}}));
  // Counts follow the bounding box of the entries: highest column 3, highest row 5.
  EXPECT_EQ(m->NrOfColumns(), 3);
  EXPECT_EQ(m->NrOfRows(), 5);
  EXPECT_EQ(m->Element(2, 2), 0);
  EXPECT_EQ(m->Element(3, 5), 7);
  EXPECT_EQ(m->SparseNumAllocated(), 4);  // 2, then one step of 2
  EXPECT_EQ(changes, 3);
  m->SetElement(3, 5, 0);  // a zeroed entry stays in the list
  EXPECT_EQ(m->SparseNumElem(), 3);

  // Swaps column and row in each entry and re-sorts: (1,2), (3,1), (3,5) become (2,1), (1,3),
  // (5,3), listed as (1,3), (2,1), (5,3); the counts swap as well.
  EXPECT_TRUE(m->Transpose());
  EXPECT_EQ(ListOf(*m), (Positions{{1, 3}, {2, 1}, {5, 3}}));
  EXPECT_EQ(m->NrOfColumns(), 5);
  EXPECT_EQ(m->NrOfRows(), 3);
  EXPECT_EQ(m->Element(2, 1), 8);
}

TEST(SparseMatrix, DenseRoundTripShrinksToTheBoundingBox) {
  TIntMatrix m;
  m.Resize(4, 4);
  m.SetElement(2, 3, 6);
  int changes = 0;
  m.SetOnChange([&](void*) { ++changes; });
  // Keeps the dense counts of 4 columns and stores only the nonzero element; the argument is the
  // allocation step.
  m.ArrayToSparse(3);
  EXPECT_TRUE(m.IsSparse());
  EXPECT_EQ(m.NrOfColumns(), 4);
  EXPECT_EQ(ListOf(m), (Positions{{2, 3}}));
  // The dense form shrinks to the bounding box of the entries, which is 2 x 3 because (2, 3) is
  // the only entry.
  m.SparseToArray();
  EXPECT_FALSE(m.IsSparse());
  EXPECT_EQ(m.NrOfColumns(), 2);
  EXPECT_EQ(m.NrOfRows(), 3);
  EXPECT_EQ(m.Element(2, 3), 6);
  EXPECT_EQ(m.SparseNumAllocated(), 0);
  // Neither conversion fires OnChange.
  EXPECT_EQ(changes, 0);
  auto empty = Sparse(1);
  // With no entries the dense form is 1 x 1, not empty.
  empty->SparseToArray();
  EXPECT_EQ(empty->NrOfColumns(), 1);
  EXPECT_EQ(empty->NrOfRows(), 1);
}

// Only a new entry resets the counts to the bounding box; rewriting a stored one, zero or not,
// keeps counts that ArrayToSparse or Resize set beyond it.
TEST(SparseMatrix, RewritingAnEntryKeepsTheCounts) {
  TIntMatrix fromDense;
  fromDense.Resize(4, 4);
  fromDense.SetElement(2, 3, 6);
  fromDense.ArrayToSparse(1);
  // Resize lifts the counts past the box (3, 5) to 10 x 10.
  auto resized = Sparse(1);
  resized->SetElement(3, 5, 7);
  resized->Resize(10, 10);
  const struct {
    TIntMatrix* Matrix;
    int32_t Col, Row, Value, Columns, Rows;
  } cases[] = {
      {&fromDense, 2, 3, 5, 4, 4},
      {&fromDense, 2, 3, 0, 4, 4},
      {resized.get(), 3, 5, 9, 10, 10},
      {resized.get(), 4, 2, 1, 4, 5},  // a new entry: the box (3, 5) and (4, 2)
  };
  // The cases share two matrices and run in order, so each case sees the writes of the earlier
  // ones; every write must fire exactly one change.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    int changes = 0;
    c.Matrix->SetOnChange([&changes](void*) { ++changes; });
    c.Matrix->SetElement(c.Col, c.Row, c.Value);
    EXPECT_EQ(c.Matrix->Element(c.Col, c.Row), c.Value) << i;
    EXPECT_EQ(c.Matrix->NrOfColumns(), c.Columns) << i;
    EXPECT_EQ(c.Matrix->NrOfRows(), c.Rows) << i;
    EXPECT_EQ(changes, 1) << i;
  }
}

TEST(SparseMatrix, FillsAndArithmetic) {
  auto m = Sparse(4);
  m->SetElement(1, 1, 2);
  m->SetElement(2, 3, 5);
  int changes = 0;
  m->SetOnChange([&](void*) { ++changes; });
  // FillDiag leaves the change counter at 0.
  m->FillDiag(9);
  EXPECT_EQ(changes, 0);
  // Fill rewrites only stored entries: (2, 3) becomes 4, while the absent (2, 2) still reads 0.
  m->Fill(4);
  EXPECT_EQ(m->Element(2, 3), 4);
  EXPECT_EQ(m->Element(2, 2), 0);
  // (1, 1) went from 2 to 4 through Fill, and SMult makes it 12.
  m->SMult(3);
  EXPECT_EQ(m->Element(1, 1), 12);

  TIntMatrix dense;
  dense.Resize(2, 3);
  dense.Fill(1);
  TIntMatrix small;
  // A dense 2 x 3 target accepts the sparse addend because it covers every entry; (1, 1) becomes 1
  // + 12 = 13.
  EXPECT_TRUE(dense.Add(m.get()));
  EXPECT_EQ(dense.Element(1, 1), 13);
  EXPECT_EQ(dense.Element(2, 2), 1);
  EXPECT_FALSE(small.Add(m.get()));  // 1 x 1 does not cover (2, 3)
  // Add and Subtract on the sparse matrix itself, and Multiply with a sparse operand, all return
  // false.
  EXPECT_FALSE(m->Add(&dense));
  EXPECT_FALSE(m->Subtract(m.get()));
  TIntMatrix res;
  EXPECT_FALSE(dense.Multiply(m.get(), &res));

  // Fill(0) drops every entry but keeps the capacity of 4.
  m->Fill(0);
  EXPECT_EQ(m->SparseNumElem(), 0);
  EXPECT_EQ(m->SparseNumAllocated(), 4);
  EXPECT_EQ(m->NrOfColumns(), 2);  // the counts stay
  EXPECT_EQ(changes, 3);  // Fill, SMult, Fill
}

TEST(SparseMatrix, CloneOnlyBetweenMatricesOfTheSameKind) {
  auto source = Sparse(5);
  source->SetElement(4, 2, 1);
  auto target = Sparse(1);
  // Sparse to sparse, Clone copies the entries, the allocation step and the counts.
  target->Clone(source.get());
  EXPECT_EQ(ListOf(*target), ListOf(*source));
  EXPECT_EQ(target->SparseAllocBy(), 5);
  EXPECT_EQ(target->NrOfColumns(), 4);
  TIntMatrix dense;
  // A dense target stays dense and gets 1 column instead of the source's 4.
  dense.Clone(source.get());
  EXPECT_FALSE(dense.IsSparse());
  EXPECT_EQ(dense.NrOfColumns(), 1);
}

// Random writes, a transpose and a crop, each checked element by element against a plain grid.
TEST(SparseMatrix, AgreesWithADenseReference) {
  constexpr int kSize = 12;
  std::mt19937 gen(7);
  // Values include 0, and those writes stay as entries too.
  std::uniform_int_distribution<int32_t> pos(1, kSize), val(-3, 3);
  for (int round = 0; round < 20; ++round) {
    auto m = Sparse(1 + round % 4);
    // Two extra indices, 0 and kSize + 1, let the check read just outside the written range, where
    // it expects 0.
    std::vector<std::vector<int32_t>> grid(kSize + 2, std::vector<int32_t>(kSize + 2, 0));
    // Highest column and row written so far; every write here stores an entry, so the counts must
    // equal these.
    int32_t nc = 0, nr = 0;
    for (int w = 0; w < 40; ++w) {
      const int32_t c = pos(gen), r = pos(gen), v = val(gen);
      m->SetElement(c, r, v);
      grid[c][r] = v;
      nc = std::max(nc, c);
      nr = std::max(nr, r);
    }
    auto check = [&](const char* stage, bool transposed) {
      SCOPED_TRACE(stage);
      ASSERT_EQ(transposed ? m->NrOfRows() : m->NrOfColumns(), nc);
      ASSERT_EQ(transposed ? m->NrOfColumns() : m->NrOfRows(), nr);
      for (int32_t c = 0; c <= kSize + 1; ++c)
        for (int32_t r = 0; r <= kSize + 1; ++r) {
          // After the crop, grid still holds values that the matrix dropped, so anything beyond nc
          // or nr must read 0.
          const int32_t expected = (c <= nc && r <= nr) ? grid[c][r] : 0;
          ASSERT_EQ(transposed ? m->Element(r, c) : m->Element(c, r), expected) << c << "," << r;
        }
      const Positions list = ListOf(*m);
      // After every stage the list must be sorted and free of repeated positions.
      ASSERT_TRUE(std::is_sorted(list.begin(), list.end()));
      ASSERT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
    };
    check("written", false);
    m->Transpose();
    check("transposed", true);
    m->Transpose();
    nc = 8;  // the counts are the new ones; entries beyond them are dropped
    nr = 9;
    m->Resize(nc, nr);
    check("cropped", false);

    // A dense matrix of the cropped size, rebuilt from grid, must give the same CRC as the sparse
    // one.
    TIntMatrix dense;
    dense.Resize(nc, nr);
    for (int32_t c = 1; c <= nc; ++c)
      for (int32_t r = 1; r <= nr; ++r) dense.SetElement(c, r, grid[c][r]);
    EXPECT_EQ(m->CRCofData(), dense.CRCofData());
  }
}

TEST(SparseMatrix, CapacityBeyondStorageLimitIsRefused) {
  // A step of INT32_MAX is refused at creation with the heap message; the component name is empty
  // here.
  EXPECT_TRUE(Raises<EKVLMatrixError>([&] { Sparse(INT32_MAX); },
                                      "Component \"\": not enough memory on heap"));
  TIntMatrix m;
  m.SetName("D");
  m.SetElement(1, 1, 3);
  // After the refused conversion the matrix is still dense and its data is unchanged.
  EXPECT_THROW(m.ArrayToSparse(INT32_MAX), EKVLMatrixError);
  EXPECT_FALSE(m.IsSparse());
  EXPECT_EQ(m.Element(1, 1), 3);
  // A large step within the limit is only a count: nothing is allocated for it up front.
  auto big = Sparse(50'000'000);
  big->SetElement(2, 2, 1);
  EXPECT_EQ(big->SparseNumAllocated(), 50'000'000);
  EXPECT_EQ(big->Element(2, 2), 1);
}

TEST(SparseMatrix, CrcOfALargeNearlyEmptyMatrixEqualsItsDenseForm) {
  auto m = Sparse(8);
  m->SetElement(1, 1, 2);
  m->SetElement(300, 400, 5);
  m->SetElement(120, 7, -1);
  m->Resize(301, 400);  // an empty last column
  TIntMatrix dense;
  dense.Resize(301, 400);
  dense.SetElement(1, 1, 2);
  dense.SetElement(300, 400, 5);
  dense.SetElement(120, 7, -1);
  // Absent positions enter the CRC as zeros, so the sparse matrix, empty last column included,
  // hashes the same as the dense 301 x 400.
  EXPECT_EQ(m->CRCofData(), dense.CRCofData());
  m->Resize(2'000'000'000, 2'000'000'000);  // 4e18 elements: skipped, not visited
  // Only the length of the CRC text is checked: 32 characters.
  EXPECT_EQ(m->CRCofData().size(), 32u);
}
