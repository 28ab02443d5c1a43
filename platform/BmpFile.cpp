#include "BmpFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <array>
#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr uint32_t kCoreHeaderBytes = 12;  // the OS/2 header: 16-bit sizes
constexpr int kBitCountOffset = kFileHeaderBytes + 14;  // biBitCount in BITMAPINFOHEADER
constexpr int kPaletteEntries = 16;
constexpr uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch

[[noreturn]] void Invalid(const std::string& FileName) {
  throw std::runtime_error("Bitmap image is not valid: file \"" + FileName + "\"");
}

uint32_t U16At(const QByteArray& Bytes, qsizetype At) {
  return static_cast<uint32_t>(static_cast<uchar>(Bytes[At])) |
         static_cast<uint32_t>(static_cast<uchar>(Bytes[At + 1])) << 8;
}

uint32_t U32At(const QByteArray& Bytes, qsizetype At) {
  return U16At(Bytes, At) | U16At(Bytes, At + 2) << 16;
}

// Whether run-length coded pixels from Offset on reach the end-of-bitmap mark or fill all Rows
// before the data end. FourBit: RLE4, whose literal runs pack two pixels a byte.
bool RleComplete(const QByteArray& Bytes, int64_t Offset, int64_t Rows, bool FourBit) {
  int64_t at = Offset;
  int64_t row = 0;
  const int64_t size = Bytes.size();
  while (row < Rows) {
    if (at + 2 > size) return false;
    const uint32_t count = static_cast<uchar>(Bytes[qsizetype(at)]);
    const uint32_t code = static_cast<uchar>(Bytes[qsizetype(at + 1)]);
    at += 2;
    if (count > 0) continue;  // a run of one value
    if (code == 0) {
      ++row;
    } else if (code == 1) {
      return true;
    } else if (code == 2) {
      if (at + 2 > size) return false;
      row += static_cast<uchar>(Bytes[qsizetype(at + 1)]);
      at += 2;
    } else {
      const int64_t literal = FourBit ? (code + 1) / 2 : code;
      at += literal + (literal & 1);  // literal runs are padded to 16 bits
      if (at > size) return false;
    }
  }
  return true;
}

// Whether the file holds all the pixel data its headers promise: every row of an uncompressed
// bitmap, or run-length data up to its end (top-down bitmaps have a negative height).
bool HoldsItsPixels(const QByteArray& Bytes) {
  constexpr int kInfo = kFileHeaderBytes;
  const uint32_t headerBytes = U32At(Bytes, kInfo);
  const int64_t offset = U32At(Bytes, 10);
  int64_t width = 0;
  int64_t rows = 0;
  uint32_t bits = 0;
  uint32_t compression = 0;
  if (headerBytes == kCoreHeaderBytes) {
    width = U16At(Bytes, kInfo + 4);
    rows = U16At(Bytes, kInfo + 6);
    bits = U16At(Bytes, kInfo + 10);
  } else {
    if (Bytes.size() < kInfo + 20) return false;
    width = static_cast<int32_t>(U32At(Bytes, kInfo + 4));
    rows = std::abs(int64_t{static_cast<int32_t>(U32At(Bytes, kInfo + 8))});
    bits = U16At(Bytes, kInfo + 14);
    compression = U32At(Bytes, kInfo + 16);
  }
  constexpr uint32_t kRle8 = 1, kRle4 = 2;
  if (compression == kRle8 || compression == kRle4) {
    return RleComplete(Bytes, offset, rows, compression == kRle4);
  }
  const int64_t rowBytes = (width * bits + 31) / 32 * 4;
  return width >= 0 && offset + rowBytes * rows <= Bytes.size();
}

// The size the headers at the start of Header declare, read here rather than by Qt's reader,
// which refuses large sizes as invalid files.
QSize DeclaredSize(const QByteArray& Header, const std::string& FileName) {
  constexpr int kInfo = kFileHeaderBytes;
  const auto knownHeader = [](uint32_t Bytes) {
    for (const uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u})
      if (Bytes == known) return true;
    return false;
  };
  if (Header.size() < kFileHeaderBytes + 14 || !Header.startsWith("BM") ||
      !knownHeader(U32At(Header, kInfo)) ||
      U16At(Header, kInfo + (U32At(Header, kInfo) == kCoreHeaderBytes ? 8 : 12)) != 1) {
    Invalid(FileName);  // not a header: no size to believe
  }
  if (U32At(Header, kInfo) == kCoreHeaderBytes) {
    return QSize(int(U16At(Header, kInfo + 4)), int(U16At(Header, kInfo + 6)));
  }
  const int32_t width = static_cast<int32_t>(U32At(Header, kInfo + 4));
  // A negative height marks top-down rows.
  const int64_t height = std::abs(int64_t{static_cast<int32_t>(U32At(Header, kInfo + 8))});
  if (width < 0 || height > INT32_MAX) Invalid(FileName);
  return QSize(width, static_cast<int>(height));
}

// Uncompressed 8-, 24- and 32-bit pictures beyond Qt's allocation limit, which Qt's reader would
// refuse as invalid; scanned sheets are these. The rows are known to be in Bytes (HoldsItsPixels).
// A null image when the headers describe another kind of bitmap.
QImage DecodeLargeRows(const QByteArray& Bytes) {
  constexpr int kInfo = kFileHeaderBytes;
  const uint32_t headerBytes = U32At(Bytes, kInfo);
  if (headerBytes < kInfoHeaderBytes || Bytes.size() < kInfo + kInfoHeaderBytes) return {};
  const int32_t width = static_cast<int32_t>(U32At(Bytes, kInfo + 4));
  const int32_t signedHeight = static_cast<int32_t>(U32At(Bytes, kInfo + 8));
  const uint32_t bits = U16At(Bytes, kInfo + 14);
  constexpr uint32_t kUncompressed = 0;
  if (U32At(Bytes, kInfo + 16) != kUncompressed || (bits != 8 && bits != 24 && bits != 32) ||
      width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) {
    return {};
  }
  const int32_t height = std::abs(signedHeight);  // negative: the first row is the top one
  std::array<QRgb, 256> palette{};  // indices beyond the file's colours are black
  palette.fill(qRgb(0, 0, 0));
  if (bits == 8) {
    const uint32_t used = U32At(Bytes, kInfo + 32);
    const qsizetype entries = used == 0 || used > 256 ? 256 : used;
    const qsizetype at = kInfo + headerBytes;
    if (at + 4 * entries > Bytes.size()) return {};
    for (qsizetype k = 0; k < entries; ++k) {
      const auto* bgr = reinterpret_cast<const uchar*>(Bytes.constData() + at + 4 * k);
      palette[static_cast<size_t>(k)] = qRgb(bgr[2], bgr[1], bgr[0]);
    }
  }
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  const qsizetype rowBytes = (qsizetype(width) * bits + 31) / 32 * 4;
  const auto* data = reinterpret_cast<const uchar*>(Bytes.constData()) + U32At(Bytes, 10);
  const int bytesPerPixel = int(bits / 8);
  for (int32_t y = 0; y < height; ++y) {
    const uchar* in = data + rowBytes * (signedHeight < 0 ? y : height - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (bits == 8) {
      for (int32_t x = 0; x < width; ++x) out[x] = palette[in[x]];
    } else {
      for (int32_t x = 0; x < width; ++x, in += bytesPerPixel) out[x] = qRgb(in[2], in[1], in[0]);
    }
  }
  return image;
}

void PutU16(QByteArray& Out, uint32_t V) {
  Out.append(static_cast<char>(V & 0xFF));
  Out.append(static_cast<char>((V >> 8) & 0xFF));
}

void PutU32(QByteArray& Out, uint32_t V) {
  PutU16(Out, V & 0xFFFF);
  PutU16(Out, V >> 16);
}

// A 4-bit bottom-up BMP: file header, info header, 16-entry palette, rows padded to 4 bytes.
QByteArray FourBitBmp(const QImage& Indexed) {
  const uint32_t width = static_cast<uint32_t>(Indexed.width());
  const uint32_t height = static_cast<uint32_t>(Indexed.height());
  const uint32_t rowBytes = (width * 4 + 31) / 32 * 4;
  const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + kPaletteEntries * 4;
  QByteArray out;
  out.reserve(static_cast<qsizetype>(offset + rowBytes * height));
  out.append("BM");
  PutU32(out, offset + rowBytes * height);
  PutU32(out, 0);  // reserved
  PutU32(out, offset);
  PutU32(out, kInfoHeaderBytes);
  PutU32(out, width);
  PutU32(out, height);  // positive: rows bottom-up
  PutU16(out, 1);       // planes
  PutU16(out, 4);       // bits per pixel
  PutU32(out, 0);       // BI_RGB
  PutU32(out, rowBytes * height);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, kPaletteEntries);
  PutU32(out, 0);  // all colours important
  for (int i = 0; i < kPaletteEntries; ++i) {
    const QRgb c = i < Indexed.colorCount() ? Indexed.color(i) : qRgb(0, 0, 0);
    out.append(static_cast<char>(qBlue(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qRed(c)));
    out.append('\0');
  }
  QByteArray row(static_cast<qsizetype>(rowBytes), '\0');
  for (int y = Indexed.height() - 1; y >= 0; --y) {
    row.fill('\0');
    const uchar* in = Indexed.constScanLine(y);
    for (uint32_t x = 0; x < width; ++x) {
      const int index = in[x] & 0x0F;
      row[static_cast<qsizetype>(x / 2)] =
          static_cast<char>(row[static_cast<qsizetype>(x / 2)] | (x % 2 ? index : index << 4));
    }
    out.append(row);
  }
  return out;
}

}  // namespace

QImage ReadBmpFile(const std::string& FileName, int& BitsPerPixel) {
  const QString name = QString::fromStdString(FileName);
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("Cannot open file \"" + FileName + "\"");
  }
  const QByteArray bytes = file.readAll();
  // Qt's reader returns the rows it got from a short file; the rest would be whatever the
  // image's memory held.
  if (bytes.size() < kBitCountOffset + 2 || !HoldsItsPixels(bytes)) Invalid(FileName);
  BitsPerPixel = static_cast<uchar>(bytes[kBitCountOffset]) |
                 static_cast<uchar>(bytes[kBitCountOffset + 1]) << 8;
  const QSize size = DeclaredSize(bytes, FileName);
  const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;  // 0: none
  // What Qt's reader would allocate: a byte a pixel for palette pictures, four for the others.
  const qint64 bytesPerPixel = BitsPerPixel <= 8 ? 1 : 4;
  if (limit > 0 && qint64(size.width()) * size.height() * bytesPerPixel > limit) {
    QImage large = DecodeLargeRows(bytes);
    if (large.isNull()) Invalid(FileName);
    return large;
  }
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (image.isNull()) Invalid(FileName);
  return image;
}

QSize BmpImageSize(const std::string& FileName) {
  QFile file(QString::fromStdString(FileName));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("Cannot open file \"" + FileName + "\"");
  }
  return DeclaredSize(file.read(kFileHeaderBytes + 14), FileName);
}

void WriteBmpFile(const QImage& Image, const std::string& FileName) {
  QSaveFile file(QString::fromStdString(FileName));
  bool written = file.open(QIODevice::WriteOnly);
  if (written) {
    if (Image.format() == QImage::Format_Indexed8 && Image.colorCount() <= kPaletteEntries) {
      const QByteArray bytes = FourBitBmp(Image);
      written = file.write(bytes) == bytes.size();
    } else {
      QImageWriter writer(&file, "bmp");
      written = writer.write(Image.convertToFormat(QImage::Format_RGB32));
    }
  }
  if (!written || !file.commit()) {
    throw std::runtime_error("Cannot create file \"" + FileName + "\": " +
                             file.errorString().toStdString());
  }
}
