// TBitmap's BMP files: 4-bit output, round trips, unreadable and unwritable files.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include "BmpFile.h"
#include "canvas_test_support.h"
#include "raises.h"

namespace {

class BitmapFile : public testing::Test {
 protected:
  std::string Path(const char* Name) const { return (Dir.path() + "/" + Name).toStdString(); }
  static QByteArray Bytes(const std::string& File) {
    QFile file(QString::fromStdString(File));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void Write(const std::string& File, const QByteArray& Content) {
    QFile file(QString::fromStdString(File));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Content);
  }
  QTemporaryDir Dir;
};

uint32_t U32At(const QByteArray& B, int Offset) {
  return static_cast<uchar>(B[Offset]) | static_cast<uchar>(B[Offset + 1]) << 8 |
         static_cast<uchar>(B[Offset + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uchar>(B[Offset + 3])) << 24;
}

TEST_F(BitmapFile, SixteenColourBitmapsAreWrittenWithFourBitsPerPixel) {
  TBitmap bitmap(5, 3, pf4bit);
  bitmap.Canvas().SetPixel(0, 0, 0x0000F0);  // nearest: red (index 9)
  bitmap.Canvas().SetPixel(4, 2, 0x000000);  // black (index 0)
  const std::string file = Path("map.bmp");
  bitmap.SaveToFile(file);
  const QByteArray bytes = Bytes(file);
  constexpr int kPixelsAt = 14 + 40 + 16 * 4;
  constexpr int kRowBytes = 4;  // 5 pixels of 4 bits, padded to 4 bytes
  ASSERT_EQ(bytes.size(), kPixelsAt + 3 * kRowBytes);
  EXPECT_EQ(bytes.left(2), QByteArray("BM"));
  EXPECT_EQ(U32At(bytes, 2), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(U32At(bytes, 10), static_cast<uint32_t>(kPixelsAt));
  EXPECT_EQ(static_cast<uchar>(bytes[28]), 4);                // bits per pixel
  EXPECT_EQ(static_cast<uchar>(bytes[kPixelsAt + 1]), 0xFF);  // bottom row first: white, white
  EXPECT_EQ(static_cast<uchar>(bytes[kPixelsAt + 2]), 0x00);  // (4, 2) black, then padding
  EXPECT_EQ(static_cast<uchar>(bytes[kPixelsAt + 2 * kRowBytes]), 0x9F);  // top row: red, white

  TBitmap loaded;
  loaded.LoadFromFile(file);
  EXPECT_EQ(loaded.PixelFormat(), pf4bit);
  EXPECT_EQ(loaded.Width(), 5);
  EXPECT_EQ(loaded.Height(), 3);
  EXPECT_EQ(loaded.Canvas().Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(loaded.Canvas().Pixel(4, 2), 0x000000u);
  EXPECT_EQ(loaded.Canvas().Pixel(2, 1), 0xFFFFFFu);
}

TEST_F(BitmapFile, DeepBitmapsRoundTripTheirColours) {
  for (TPixelFormat format : {pf15bit, pf32bit}) {
    TBitmap bitmap(3, 2, format);
    bitmap.Canvas().SetPixel(1, 0, 0x123456);
    bitmap.Canvas().SetPixel(2, 1, 0xC0C0C0);
    const std::string file = Path("deep.bmp");
    bitmap.SaveToFile(file);
    TBitmap loaded(1, 1, pf4bit);
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.PixelFormat(), pfDevice) << int(format);  // written with 24 bits
    EXPECT_EQ(loaded.Width(), 3);
    for (TPoint p : {TPoint{1, 0}, TPoint{2, 1}, TPoint{0, 0}}) {
      EXPECT_EQ(loaded.Canvas().Pixel(p.X, p.Y), bitmap.Canvas().Pixel(p.X, p.Y)) << int(format);
    }
  }
}

TEST_F(BitmapFile, UnreadableFilesThrowAndLeaveTheBitmap) {
  const std::string garbage = Path("garbage.bmp");
  Write(garbage, QByteArray("BM this is no bitmap at all"));
  TBitmap good(2, 2, pf4bit);
  good.SaveToFile(Path("good.bmp"));
  const std::string truncated = Path("truncated.bmp");
  Write(truncated, Bytes(Path("good.bmp")).left(60));
  struct {
    std::string File, Message;
  } cases[] = {{Path("missing.bmp"), "Cannot open file \"" + Path("missing.bmp") + "\""},
               {garbage, "Bitmap image is not valid: file \"" + garbage + "\""},
               {truncated, "Bitmap image is not valid: file \"" + truncated + "\""}};
  for (const auto& c : cases) {
    TBitmap bitmap(4, 1, pf15bit);
    bitmap.Canvas().SetPixel(0, 0, 0);
    EXPECT_TRUE(Raises<std::runtime_error>([&] { bitmap.LoadFromFile(c.File); }, c.Message))
        << c.File;
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.PixelFormat(), pf15bit);
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), 0u);
  }
}

TEST_F(BitmapFile, UnwritableFileThrowsAndReplacingWorks) {
  TBitmap bitmap(2, 2);
  const std::string nowhere = Path("no/such/dir/map.bmp");
  EXPECT_TRUE(Raises<std::runtime_error>([&] { bitmap.SaveToFile(nowhere); },
                                         "Cannot create file \"" + nowhere +
                                             "\": No such file or directory"));
  const std::string file = Path("again.bmp");
  Write(file, QByteArray("old content"));
  bitmap.SaveToFile(file);
  EXPECT_EQ(Bytes(file).left(2), QByteArray("BM"));
}


// An uncompressed BMP of Width x Height with a pattern in every pixel; 8-bit ones carry a palette
// of PaletteSize entries (biClrUsed), TopDown ones a negative height.
QByteArray PatternBmp(int32_t Width, int32_t Height, uint16_t Bits, uint32_t PaletteSize,
                      bool TopDown) {
  QByteArray out;
  auto put16 = [&](uint32_t v) { out.append(char(v & 0xFF)), out.append(char((v >> 8) & 0xFF)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  const uint32_t rowBytes = (uint32_t(Width) * Bits + 31) / 32 * 4;
  const uint32_t offset = 54 + 4 * PaletteSize;
  out.append("BM");
  put32(offset + rowBytes * uint32_t(Height));
  put32(0), put32(offset), put32(40), put32(uint32_t(Width));
  put32(uint32_t(TopDown ? -Height : Height));
  put16(1), put16(Bits), put32(0), put32(rowBytes * uint32_t(Height));
  put32(3780), put32(3780), put32(PaletteSize), put32(0);
  for (uint32_t k = 0; k < PaletteSize; ++k) put32((k * 0x00030507u) & 0x00FFFFFFu);
  for (int32_t y = 0; y < Height; ++y) {
    QByteArray row(int(rowBytes), '\0');
    for (int32_t x = 0; x < Width; ++x) {
      for (int b = 0; b < Bits / 8; ++b) {
        const uint32_t range = Bits == 8 ? PaletteSize : 256;
        row[x * (Bits / 8) + b] = char(uint32_t(x * 7 + y * 13 + b * 101) % range);
      }
    }
    out.append(row);
  }
  return out;
}

// Pictures beyond Qt's allocation limit, which its reader refuses, are read from their rows and
// give the pixels Qt's reader gives below the limit.
TEST_F(BitmapFile, PicturesBeyondQtsAllocationLimitGiveQtsPixels) {
  const struct {
    uint16_t Bits;
    uint32_t Palette;
    bool TopDown;
  } cases[] = {{8, 256, false}, {8, 16, true}, {24, 0, false}, {24, 0, true}, {32, 0, false}};
  const int limit = QImageReader::allocationLimit();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Bits << " bits, " << c.Palette << " colours, "
                                    << (c.TopDown ? "top-down" : "bottom-up"));
    const std::string file = Path("sheet.bmp");
    Write(file, PatternBmp(1201, 900, c.Bits, c.Palette, c.TopDown));
    int bits = 0;
    const QImage byQt = ReadBmpFile(file, bits).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(byQt.isNull());
    QImageReader::setAllocationLimit(1);  // megabytes: an 8-bit picture needs 1.03 as Qt holds it
    int largeBits = 0;
    QImage large;
    EXPECT_NO_THROW(large = ReadBmpFile(file, largeBits));
    QImageReader::setAllocationLimit(limit);
    EXPECT_EQ(largeBits, c.Bits);
    EXPECT_TRUE(large.convertToFormat(QImage::Format_RGB32) == byQt);
  }
}

}  // namespace
