/*
 * Checks the core TMatrix and TIntMatrix behaviour: 1-based (column, row) access, resizing, fills,
 * scalar arithmetic and CRC. It also covers copying between matrices and vectors, add, multiply,
 * transpose, clone and assign, random fills, and int32 wraparound. Load and Rows convert between
 * lists of rows and matrices. ChangeCounter counts OnChange notifications, which the tests use to
 * pin how many notifications each operation sends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVL_matrix.h"
#include "KVL_random.h"
#include "KVL_univconst.h"
#include "raises.h"

namespace {

// Rows of values, top row first, into a matrix of matching shape.
template <typename M>
void Load(M& m, const std::vector<std::vector<typename M::Elem>>& rows) {
  const auto nr = static_cast<int32_t>(rows.size());
  const auto nc = static_cast<int32_t>(rows.empty() ? 0 : rows[0].size());
  // Resize takes the column count first. An empty list gives 0×0.
  m.Resize(nc, nr);
  for (int32_t r = 1; r <= nr; ++r)
    for (int32_t c = 1; c <= nc; ++c) m.SetElement(c, r, rows[r - 1][c - 1]);
}

template <typename M>
std::vector<std::vector<typename M::Elem>> Rows(const M& m) {
  std::vector<std::vector<typename M::Elem>> rows(m.NrOfRows());
  for (int32_t r = 1; r <= m.NrOfRows(); ++r)
    for (int32_t c = 1; c <= m.NrOfColumns(); ++c) rows[r - 1].push_back(m.Element(c, r));
  return rows;
}

struct ChangeCounter {
  int count = 0;
  template <typename C>
  explicit ChangeCounter(C& c) {
    // Counts every notification, whatever the sender.
    c.SetOnChange([this](void*) { ++count; });
  }
};

using Grid = std::vector<std::vector<double>>;

}  // namespace

TEST(Matrix, NewMatrixIsOneByOneZero) {
  TMatrix m;
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.Element(1, 1), 0.0);
  // A new matrix is 1×1 with a zero element.
  EXPECT_EQ(m.DataID(), "");
}

TEST(Matrix, ElementOutsideReadsZeroAndWritesNothing) {
  TMatrix m;
  m.SetElement(1, 1, 4);
  ChangeCounter changes(m);
  // Indices 0, beyond the size, and the int32 extremes all read 0, and writes there send no
  // notification.
  for (auto [c, r] : {std::pair{2, 1}, {1, 2}, {0, 1}, {1, 0}, {INT32_MIN, 1}, {1, INT32_MAX}}) {
    EXPECT_EQ(m.Element(c, r), 0.0);
    m.SetElement(c, r, 9);
  }
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(Rows(m), (Grid{{4}}));
}

TEST(Matrix, ResizeKeepsOverlapAndNotifiesEvenWhenUnchanged) {
  TMatrix m;
  Load(m, {{1, 2}, {3, 4}, {5, 6}});  // 2 columns, 3 rows
  ChangeCounter changes(m);
  // Going from 2×3 to 3×2 keeps the overlapping 2×2 block and zeroes the new column.
  EXPECT_TRUE(m.Resize(3, 2));
  EXPECT_EQ(Rows(m), (Grid{{1, 2, 0}, {3, 4, 0}}));
  EXPECT_TRUE(m.Resize(3, 2));
  // The second, identical Resize still notifies, giving 2.
  EXPECT_EQ(changes.count, 2);
  m.SetNrOfColumns(-4);
  // A negative count clamps to 0.
  EXPECT_EQ(m.NrOfColumns(), 0);
  EXPECT_EQ(m.NrOfRows(), 2);
  EXPECT_EQ(m.Element(1, 1), 0.0);
  // The storage keeps one column, so the first column is still there when the count returns.
  m.SetNrOfColumns(2);
  EXPECT_EQ(Rows(m), (Grid{{1, 0}, {3, 0}}));
}

TEST(Matrix, ResizeBeyondStorageLimitFailsAndKeepsMatrix) {
  TMatrix m;
  m.SetName("M1");
  Load(m, {{1, 2}});
  TIntMatrix im;
  for (const auto& size :
       {std::pair{INT32_MAX, 1}, {1, INT32_MAX}, {65536, 65536}, {INT32_MAX, INT32_MAX}}) {
    EXPECT_TRUE(Raises<EKVLMatrixError>([&] { m.Resize(size.first, size.second); },
                                        "Component \"M1\": not enough memory on heap"));
    EXPECT_THROW(im.Resize(size.first, size.second), EKVLMatrixError);
  }
  EXPECT_EQ(Rows(m), (Grid{{1, 2}}));
  EXPECT_EQ(im.NrOfColumns(), 1);
}

TEST(Matrix, FillsAndScalars) {
  TMatrix m;
  m.Resize(3, 2);
  ChangeCounter changes(m);
  m.Fill(5);
  // FillDiag writes where column equals row, here (1, 1) and (2, 2) of a 3×2 matrix.
  m.FillDiag(1);
  EXPECT_EQ(Rows(m), (Grid{{1, 5, 5}, {5, 1, 5}}));
  m.SMult(2);
  m.SAdd(-1);
  EXPECT_EQ(Rows(m), (Grid{{1, 9, 9}, {9, 1, 9}}));
  // One notification each from Fill, FillDiag, SMult and SAdd: 5·2 − 1 = 9 and 1·2 − 1 = 1.
  EXPECT_EQ(changes.count, 4);
}

TEST(Matrix, CrcTakesElementsColumnByColumn) {
  TMatrix m;
  Load(m, {{1, 2}, {3, 4}, {5, 6}});
  TVector v;
  v.Resize(6);
  // The CRC is taken over the data in storage order, which is column by column, so the 2×3 matrix
  // matches this vector.
  const double columnMajor[] = {1, 3, 5, 2, 4, 6};
  for (int32_t i = 1; i <= 6; ++i) v.SetElement(i, columnMajor[i - 1]);
  EXPECT_EQ(m.CRCofData(), v.CRCofData());
  TIntMatrix im;
  TIntVector iv;
  EXPECT_EQ(im.CRCofData(), iv.CRCofData());
  // A default int matrix and a default int vector give the same CRC, a 32-character string.
  EXPECT_EQ(im.CRCofData().size(), 32u);
}

TEST(Matrix, CopyRowAndColumnToVector) {
  TMatrix m;
  Load(m, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
  TVector v;
  v.Resize(2);
  m.CopyRowToVec(&v, 0, 0, 0);  // row clamped to 1; all columns, cut to 2
  EXPECT_EQ(v.Element(1), 1.0);
  EXPECT_EQ(v.Element(2), 2.0);
  v.Resize(4);
  m.CopyRowToVec(&v, 9, 5, 4);  // row clamped to 2, columns 4 .. 5, rest zeroed
  EXPECT_EQ(std::vector<double>(v.Data(), v.Data() + 4), (std::vector<double>{9, 10, 0, 0}));
  m.CopyColToVec(&v, 3, 0, 0);
  EXPECT_EQ(std::vector<double>(v.Data(), v.Data() + 4), (std::vector<double>{3, 8, 0, 0}));
  // A null destination is accepted.
  m.CopyColToVec(nullptr, 1, 0, 0);
}

TEST(Matrix, CopyFromClampsAndShifts) {
  TMatrix source;
  Load(source, {{1, 2, 3}, {4, 5, 6}});
  TMatrix m;
  m.Resize(3, 3);
  // The reversed columns 3, 2 are swapped, and rows 0 and 99 clamp to 1 and 2.
  m.CopyFrom(&source, 3, 0, 2, 99, 2, 2);  // columns 2 .. 3, rows 1 .. 2 to (2, 2)
  EXPECT_EQ(Rows(m), (Grid{{0, 0, 0}, {0, 2, 3}, {0, 5, 6}}));
  // Columns 1 and 2 would land at −1 and 0, and source row 2 at row 4. All of these are outside m
  // and are dropped.
  m.CopyFrom(&source, 1, 1, 3, 2, -1, 3);  // only column 3 lands, at column 1
  EXPECT_EQ(Rows(m), (Grid{{0, 0, 0}, {0, 2, 3}, {3, 5, 6}}));
  // A block copied onto an overlapping place of the same matrix moves whole.
  TMatrix self;
  Load(self, {{1, 2, 3}});
  // Without a move-safe copy the result would be 1, 1, 1.
  self.CopyFrom(&self, 1, 1, 2, 1, 2, 1);
  EXPECT_EQ(Rows(self), (Grid{{1, 1, 2}}));
  TIntMatrix ints;
  Load(ints, {{7, 8}});
  // An int matrix is accepted as a source.
  m.CopyFrom(&ints, 0, 0, 0, 0, 1, 1);
  EXPECT_EQ(m.Element(1, 1), 7.0);
}

TEST(Matrix, CopyFromVecRunsDownAColumn) {
  TVector v;
  v.Resize(3);
  for (int32_t i = 1; i <= 3; ++i) v.SetElement(i, 10 * i);
  TMatrix m;
  m.Resize(2, 3);
  // Only rows 2 and 3 of column 2 exist below the start, so 10 and 20 land there and 30 is
  // dropped.
  m.CopyFromVec(&v, 0, 9, 2, 2);
  EXPECT_EQ(Rows(m), (Grid{{0, 0}, {0, 10}, {0, 20}}));
}

TEST(Matrix, AddSubtractAnswerShapeMismatchWithFalse) {
  TMatrix a, b, c;
  Load(a, {{1, 2}, {3, 4}});
  Load(b, {{10, 20}, {30, 40}});
  Load(c, {{1, 2}});
  ChangeCounter changes(a);
  EXPECT_FALSE(a.Add(&c));
  EXPECT_FALSE(a.Subtract(nullptr));
  EXPECT_EQ(changes.count, 0);
  EXPECT_TRUE(a.Add(&b));
  EXPECT_EQ(Rows(a), (Grid{{11, 22}, {33, 44}}));
  EXPECT_TRUE(a.Subtract(&b));
  EXPECT_EQ(Rows(a), (Grid{{1, 2}, {3, 4}}));
}

TEST(Matrix, MultiplyChecksShapesAndNotifies) {
  TMatrix a, b, res, wrong;
  Load(a, {{1, 2, 3}, {4, 5, 6}});                        // 3 columns, 2 rows
  Load(b, {{1, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}});    // 4 columns, 3 rows
  res.Resize(4, 2);
  wrong.Resize(4, 3);
  wrong.Fill(7);
  ChangeCounter leftChanges(a), resChanges(res);
  // A result of the wrong shape gives false and leaves it untouched.
  EXPECT_FALSE(a.Multiply(&b, &wrong));
  EXPECT_EQ(Rows(wrong)[0], (std::vector<double>{7, 7, 7, 7}));
  EXPECT_TRUE(a.Multiply(&b, &res));
  // Row 1 (1, 2, 3) times column 1 (1, 0, 1) gives 4.
  EXPECT_EQ(Rows(res), (Grid{{4, 5, 4, 6}, {10, 11, 13, 15}}));
  // The result notifies once per element, 4 × 2 = 8, and the left operand once.
  EXPECT_EQ(resChanges.count, 8);
  EXPECT_EQ(leftChanges.count, 1);
  // Into one of its own operands.
  TMatrix sq, id;
  Load(sq, {{1, 2}, {3, 4}});
  Load(id, {{0, 1}, {1, 0}});
  // The result may be an operand. Multiplying by the exchange matrix swaps sq's columns.
  EXPECT_TRUE(sq.Multiply(&id, &sq));
  EXPECT_EQ(Rows(sq), (Grid{{2, 1}, {4, 3}}));
}

TEST(Matrix, TransposeAndMultiply) {
  TMatrix a, b, res;
  Load(a, {{1, 2}, {3, 4}, {5, 6}});  // 2 columns, 3 rows
  Load(b, {{1}, {1}, {2}});
  res.Resize(1, 2);
  // This computes aᵀ·b: (1, 3, 5)·(1, 1, 2) = 14 and (2, 4, 6)·(1, 1, 2) = 18.
  EXPECT_TRUE(a.TransposeAndMultiply(&b, &res));
  EXPECT_EQ(Rows(res), (Grid{{14}, {18}}));
  res.Resize(2, 1);
  EXPECT_FALSE(a.TransposeAndMultiply(&b, &res));
  TVector vb, vres;
  vb.Resize(3);
  for (int32_t i = 1; i <= 3; ++i) vb.SetElement(i, b.Element(1, i));
  vres.Resize(2);
  std::vector<double> writes;
  // The vector notifies on each accumulated term. The first three writes go to element 1 and the
  // next three to element 2.
  vres.SetOnChange([&](void*) { writes.push_back(vres.Element(writes.size() < 3 ? 1 : 2)); });
  EXPECT_TRUE(a.TransposeAndMultiply(&vb, &vres));
  EXPECT_EQ(writes, (std::vector<double>{1, 4, 14, 2, 6, 18}));  // the growing partial sums
  vres.Resize(3);
  EXPECT_FALSE(a.TransposeAndMultiply(&vb, &vres));
}

TEST(Matrix, TransposeSwapsCounts) {
  TMatrix m;
  Load(m, {{1, 2, 3}, {4, 5, 6}});
  ChangeCounter changes(m);
  EXPECT_TRUE(m.Transpose());
  EXPECT_EQ(Rows(m), (Grid{{1, 4}, {2, 5}, {3, 6}}));
  EXPECT_EQ(changes.count, 1);
  TIntMatrix im;
  // A matrix with no columns transposes to 3 columns and 0 rows.
  im.Resize(0, 3);
  im.Transpose();
  EXPECT_EQ(im.NrOfColumns(), 3);
  EXPECT_EQ(im.NrOfRows(), 0);
}

TEST(Matrix, CloneAndAssign) {
  TMatrix source;
  Load(source, {{1, 2}, {3, 4}, {5, 6}});
  source.SetDataID("set");
  int sourceEvents = 0;
  source.SetOnChange([&](void*) { ++sourceEvents; });
  TMatrix clone;
  ChangeCounter changes(clone);
  clone.Clone(&source);
  EXPECT_EQ(Rows(clone), Rows(source));
  // Eight notifications for six elements.
  EXPECT_EQ(changes.count, 1 + 6 + 1);
  // Clone leaves DataID out.
  EXPECT_EQ(clone.DataID(), "");

  TMatrix assigned;
  ChangeCounter assignedChanges(assigned);
  assigned.Assign(&source);
  // Assign sends no notification but carries DataID and the source's OnChange handler.
  EXPECT_EQ(assignedChanges.count, 0);
  EXPECT_EQ(Rows(assigned), Rows(source));
  EXPECT_EQ(assigned.DataID(), "set");
  assigned.SetElement(1, 1, 9);  // the handler came along with the data
  EXPECT_EQ(sourceEvents, 1);
  TMatrix target;
  source.AssignTo(&target);
  EXPECT_EQ(Rows(target), Rows(source));
  TVector notAMatrix;
  // A target or source that is not a matrix raises an error.
  EXPECT_THROW(assigned.Assign(&notAMatrix), EKVLMatrixError);
  EXPECT_THROW(source.AssignTo(&notAMatrix), EKVLMatrixError);
}

TEST(Matrix, RandomFillsDrawColumnByColumnFromTheSharedGenerator) {
  TMatrix m;
  m.Resize(2, 3);
  SetRandomSeed(77);
  std::vector<double> expected;
  // FillRandomUniform(−1, 3) maps each draw u to −1 + 4u. Reseeding makes both sequences equal,
  // and they fill the matrix column by column.
  for (int i = 0; i < 6; ++i) expected.push_back(-1 + RandomUniform() * 4);
  SetRandomSeed(77);
  m.FillRandomUniform(-1, 3);
  std::vector<double> columnMajor(m.Data(), m.Data() + 6);
  EXPECT_EQ(columnMajor, expected);

  SetRandomSeed(5);
  // Clearing the Gauss cache on both runs starts the two sequences from the same state.
  ClearRandomGaussCache();
  expected.clear();
  for (int i = 0; i < 6; ++i) expected.push_back(RandomGauss() * 2 + 10);
  SetRandomSeed(5);
  ClearRandomGaussCache();
  m.FillRandomGauss(10, 2);
  columnMajor.assign(m.Data(), m.Data() + 6);
  EXPECT_EQ(columnMajor, expected);
}

TEST(IntMatrix, ArithmeticWraps) {
  TIntMatrix a, b, res;
  Load(a, {{INT32_MAX, 65536}});
  Load(b, {{1}, {65536}});
  res.Resize(1, 1);
  // The product is 1·(2^31 − 1) + 65536·65536 = 2^31 − 1 + 2^32. This wraps modulo 2^32 back to
  // INT32_MAX.
  EXPECT_TRUE(a.Multiply(&b, &res));
  EXPECT_EQ(res.Element(1, 1), INT32_MAX);  // (2^31 - 1) + 2^32 wraps
  a.SAdd(1);
  EXPECT_EQ(a.Element(1, 1), INT32_MIN);
}
