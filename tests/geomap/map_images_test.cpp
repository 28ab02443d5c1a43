// Map images through the control: loading JPEG and BMP files (with the request hook, the pixel
// limit checked before decoding, broken files), saving a map with its calibration, renaming,
// resampling with the calibration, and blank graticule maps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "JpegCodec.h"
#include "KVL_bytestream.h"
#include "KVL_geomap.h"
#include "KVL_textfile.h"
#include "KVL_geomap_images_blank.h"
#include "TBitmap.h"
#include "counting_map.h"
#include "raises.h"

namespace {

// Each test gets its own temporary directory, and Path builds absolute names inside it. The names
// the control reports can then be compared as plain strings with the names the helpers wrote.
class MapImages : public testing::Test {
 protected:
  // QTemporaryDir removes the directory and everything in it when the fixture is destroyed, so
  // files from one test never reach the next.
  QTemporaryDir Dir;
  std::string Path(const std::string& Name) const {
    return QDir(Dir.path()).filePath(QString::fromStdString(Name)).toStdString();
  }
  // A JPEG of the given size: a white picture with a black square at (10, 10).
  std::string WriteJpeg(const std::string& Name, int Width, int Height) const {
    // The square covers pixels 10 to 29 on both axes and is clipped when the image is smaller.
    // Tests read pixel (20, 20) to find it.
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 10; y < 30 && y < Height; ++y)
      for (int x = 10; x < 30 && x < Width; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    // The name returned is the same absolute path that was written, so callers can pass it
    // straight to SetMapImgFile.
    EncodeJpegFile(image, QString::fromStdString(Path(Name)));
    return Path(Name);
  }
  // An ASSERT inside a void helper ends only the helper. The calling test goes on, but gtest still
  // records the failure.
  void WriteBytes(const std::string& Name, const QByteArray& Bytes) const {
    QFile file(QString::fromStdString(Path(Name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(Bytes), Bytes.size());
  }
};

// The 16-bit big-endian height and width of a JPEG's first frame header, replaced.
QByteArray WithJpegSize(QByteArray Data, uint16_t Width, uint16_t Height) {
  // The scan stops 8 bytes before the end so that Data[i + 8] stays in range. Only the first
  // baseline (0xC0) or progressive (0xC2) start-of-frame marker is patched.
  for (qsizetype i = 0; i + 8 < Data.size(); ++i) {
    const auto marker = static_cast<uint8_t>(Data[i + 1]);
    if (static_cast<uint8_t>(Data[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      // After the marker come two length bytes and one precision byte, then height and width, both
      // big-endian. For example, 60000 = 0xEA60 is written as 0xEA, 0x60.
      Data[i + 5] = char(Height >> 8), Data[i + 6] = char(Height & 0xFF);
      Data[i + 7] = char(Width >> 8), Data[i + 8] = char(Width & 0xFF);
      return Data;
    }
  }
  // The test goes on after ADD_FAILURE, and the unchanged data keeps its real size.
  ADD_FAILURE() << "no frame header";
  return Data;
}

// Only a BMP's headers: what a hostile file needs to claim its size.
QByteArray BmpHeaderClaiming(int32_t Width, int32_t Height) {
  // 54 bytes hold the 14-byte file header and the 40-byte info header. Fields not set below, such
  // as compression, stay zero.
  QByteArray out(54, '\0');
  auto put32 = [&](int at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = char((v >> (8 * k)) & 0xFF);
  };
  out[0] = 'B', out[1] = 'M';
  // The declared file size covers the headers plus the 16 filler bytes appended on return.
  put32(2, 54 + 16);
  put32(10, 54);
  put32(14, 40);
  // Width and height are stored as two's complement, so a negative height for top-down rows
  // survives the cast. For example, -1500 is stored as 0xFFFFFA24.
  put32(18, uint32_t(Width));
  put32(22, uint32_t(Height));
  out[26] = 1;   // planes
  out[28] = 24;  // bits per pixel
  // Only 16 pixel bytes follow, far fewer than any size these headers claim. A refusal that names
  // the claimed size therefore has to come from the header, before any pixels are read.
  return out + QByteArray(16, '\x7F');
}

// A BMP of Width x Height pixels of palette index or grey level 1 with the given depth (4, 8, 24,
// 32), compression (0 none, 1 RLE8, 2 RLE4) and row order.
QByteArray BmpOf(int32_t Width, int32_t Height, uint16_t Bits, uint32_t Compression, bool TopDown) {
  QByteArray out;
  // put16 and put32 append little-endian bytes in call order, so the order of the calls below is
  // the layout of the file.
  auto put16 = [&](uint32_t v) { out.append(char(v & 0xFF)), out.append(char((v >> 8) & 0xFF)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  // 4-bit files get 16 palette entries and 8-bit files get 256. 24- and 32-bit files get none.
  const uint32_t colours = Bits <= 8 ? 1u << Bits : 0;
  // For 8 bits the offset is 54 + 4 * 256 = 1078, which is the Header value
  // TruncatedFilesAreRefusedByName uses for bits8.bmp.
  const uint32_t offset = 54 + 4 * colours;
  QByteArray pixels;
  if (Compression == 0) {
    // Rows are padded to a multiple of 4 bytes. Width 30 at 24 bits gives (720 + 31) / 32 * 4 = 92
    // bytes; at 4 bits it gives (120 + 31) / 32 * 4 = 16.
    const int rowBytes = (Width * Bits + 31) / 32 * 4;
    // 0x11 puts index 1 into both nibbles of a 4-bit byte, and 0x01 is index 1 in an 8-bit byte.
    pixels = QByteArray(rowBytes * Height, Bits <= 8 ? char(Bits == 4 ? 0x11 : 0x01) : '\x40');
  } else {
    for (int y = 0; y < Height; ++y) {
      // Each encoded run is a count byte (at most 255) followed by a value. A 300-pixel row
      // therefore becomes runs of 255 and 45.
      for (int left = Width; left > 0; left -= 255) {
        pixels.append(char(std::min(left, 255))), pixels.append(char(Compression == 2 ? 0x11 : 1));
      }
      pixels.append('\0'), pixels.append('\0');  // end of line
    }
    pixels.append('\0'), pixels.append('\1');  // end of bitmap
  }
  out.append("BM");
  put32(offset + uint32_t(pixels.size()));
  put32(0);
  put32(offset);
  put32(40);
  put32(uint32_t(Width));
  // A negative height marks rows stored from the top down.
  put32(uint32_t(TopDown ? -Height : Height));
  put16(1);
  put16(Bits);
  put32(Compression);
  put32(uint32_t(pixels.size()));
  put32(3780), put32(3780), put32(colours), put32(0);
  for (uint32_t i = 0; i < colours; ++i) put32(i * 0x00101010u);
  return out + pixels;
}

// The expected text uses the default limit of 3000000 and the component name GeoMap1, so tests
// that use it must call setObjectName("GeoMap1").
std::string LimitMessage(int Width, int Height) {
  return "Component \"GeoMap1\": Cannot use map image, maximum of 3000000 pixels exceeded (size "
         "of map is " + std::to_string(Width) + " x " + std::to_string(Height) + ")";
}

// A missing file is not an error. The name and the sizes are cleared, but the bitmap keeps the
// last picture, hence width 40.
TEST_F(MapImages, MissingFileLeavesNoImageWithoutError) {
  TGeoMap map;
  map.SetMapImgFile(WriteJpeg("a.jpg", 40, 30));
  EXPECT_EQ(map.MapImgWidth(), 40);
  map.SetMapImgFile(Path("absent.jpg"));
  EXPECT_EQ(map.MapImgFile(), "");
  EXPECT_EQ(map.MapImgWidth(), 0);
  EXPECT_EQ(map.MapImgHeight(), 0);
  EXPECT_EQ(map.MapBitmap().Width(), 40);  // the bitmap keeps its picture
}

// The hook gets the name as requested and turns it into a path that can be read. MapImgFile still
// reports the bare name, and loading resets TopLeft to (0, 0).
TEST_F(MapImages, RequestHookNamesTheFileReadAndTheRequestedNameStays) {
  WriteJpeg("town.jpg", 64, 48);
  TGeoMap map;
  map.SetTopLeft(TPoint{5, 7});
  std::vector<std::string> asked;
  map.OnMapImageRequest = [&](TGeoMap*, std::string& FileName) {
    asked.push_back(FileName);
    FileName = Path(FileName);
  };
  map.SetMapImgFile("town.jpg");
  EXPECT_EQ(asked, std::vector<std::string>{"town.jpg"});
  EXPECT_EQ(map.MapImgFile(), "town.jpg");
  EXPECT_EQ(map.MapImgWidth(), 64);
  EXPECT_EQ(map.MapImgHeight(), 48);
  EXPECT_EQ(map.TopLeft(), (TPoint{0, 0}));
  // Masking with 0xFFFFFF compares only the colour bytes. Pixel (20, 20) lies inside the black
  // square.
  EXPECT_EQ(map.MapBitmap().Canvas().Pixel(20, 20) & 0xFFFFFF, 0u) << "the black square";
}

TEST_F(MapImages, PixelLimitIsCheckedFromTheHeaderAndKeepsTheState) {
  TGeoMap map;
  map.setObjectName("GeoMap1");
  // 2000 x 1500 is exactly the limit and is taken, so only counts above the limit are refused.
  map.SetMapImgFile(WriteJpeg("limit.jpg", 2000, 1500));  // exactly 3,000,000 pixels
  ASSERT_EQ(map.MapImgWidth(), 2000);
  map.SetMapImgFile(WriteJpeg("small.jpg", 40, 30));
  QFile smallFile(QString::fromStdString(Path("small.jpg")));
  ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
  const QByteArray jpeg = smallFile.readAll();
  WriteJpeg("over.jpg", 2001, 1500);
  // huge.jpg holds the 40 x 30 picture's data under a patched header. Its refusal can only come
  // from the size read from the header.
  WriteBytes("huge.jpg", WithJpegSize(jpeg, 60000, 60000));
  WriteBytes("huge.bmp", BmpHeaderClaiming(60000, 60000));
  // The message expects height 1500, so a negative top-down height is checked by its absolute
  // value.
  WriteBytes("over.bmp", BmpHeaderClaiming(2001, -1500));  // top-down rows
  const struct {
    const char* File;
    int Width, Height;
  } refused[] = {{"over.jpg", 2001, 1500},
                 {"huge.jpg", 60000, 60000},
                 {"huge.bmp", 60000, 60000},
                 {"over.bmp", 2001, 1500}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.File);
    EXPECT_TRUE(Raises<EKVLGeoMapError>([&] { map.SetMapImgFile(Path(c.File)); },
                                        LimitMessage(c.Width, c.Height)));
    // After each refusal the control still shows small.jpg, the last image it accepted.
    EXPECT_EQ(map.MapImgFile(), Path("small.jpg"));
    EXPECT_EQ(map.MapImgWidth(), 40);
    EXPECT_EQ(map.MapBitmap().Width(), 40);
  }
}

TEST_F(MapImages, TheApplicationChoosesTheLimitAndMemoryBoundsIt) {
  TGeoMap map;
  map.setObjectName("GeoMap1");
  EXPECT_EQ(map.MaxMapPixels(), 3'000'000);
  EXPECT_THROW(map.SetMapImgFile(WriteJpeg("over.jpg", 2001, 1500)), EKVLGeoMapError);

  map.SetMaxMapPixels(4'000'000);
  map.SetMapImgFile(Path("over.jpg"));
  EXPECT_EQ(map.MapImgWidth(), 2001);
  // Zero and negative limits are ignored and the previous limit stays.
  for (const int64_t ignored : {int64_t{0}, int64_t{-5}}) map.SetMaxMapPixels(ignored);
  EXPECT_EQ(map.MaxMapPixels(), 4'000'000);

  // A lower limit keeps the image shown and refuses the next one by its own number.
  map.SetMaxMapPixels(1'000);
  EXPECT_EQ(map.MapImgWidth(), 2001);
  WriteJpeg("small.jpg", 40, 30);
  EXPECT_TRUE(Raises<EKVLGeoMapError>(
      [&] { map.SetMapImgFile(Path("small.jpg")); },
      "Component \"GeoMap1\": Cannot use map image, maximum of 1000 pixels exceeded (size of map "
      "is 40 x 30)"));
  EXPECT_EQ(map.MapImgWidth(), 2001);

  // No limit an application sets lets a header claim more than the memory holds: 10^12 pixels
  // need 8 bytes each while they are taken over.
  map.SetMaxMapPixels(std::numeric_limits<int64_t>::max());
  // The claim works out as 8 * 10^12 bytes / 2^20 ≈ 7629394.5, which appears as 7629395 MB in the
  // message.
  WriteBytes("claims.bmp", BmpHeaderClaiming(1'000'000, 1'000'000));
  try {
    map.SetMapImgFile(Path("claims.bmp"));
    ADD_FAILURE() << "a header claiming 10^12 pixels was taken";
  } catch (const EKVLGeoMapError& e) {
    // Only the start of the message is compared, because its end reports the memory of the
    // computer running the test.
    EXPECT_THAT(e.what(), testing::StartsWith(
                              "Component \"GeoMap1\": Cannot use map image of 1000000 x 1000000 "
                              "pixels: it needs 7629395 MB of memory and this computer has "));
  }
  EXPECT_EQ(map.MapImgFile(), Path("over.jpg"));
  EXPECT_EQ(map.MapImgWidth(), 2001);
}

// The JPEG reader raises EJpegError and the BMP reader raises std::runtime_error, and the map
// keeps its previous image in both cases.
TEST_F(MapImages, BrokenFilesRaiseTheReadersErrorsAndKeepTheState) {
  TGeoMap map;
  map.SetMapImgFile(WriteJpeg("good.jpg", 40, 30));
  QFile good(QString::fromStdString(Path("good.jpg")));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray jpeg = good.readAll();
  WriteBytes("cut.jpg", jpeg.left(jpeg.size() / 2));
  WriteBytes("text.jpg", "not a picture");
  WriteBytes("text.bmp", "BM not a picture at all, but long enough for a header........");
  for (const char* file : {"cut.jpg", "text.jpg"}) {
    try {
      map.SetMapImgFile(Path(file));
      ADD_FAILURE() << file << " was taken";
    } catch (const EJpegError& e) {  // the message names the file
      // rfind(prefix, 0) == 0 tests that the message starts with the prefix.
      EXPECT_EQ(std::string(e.what()).rfind("JPEG file \"" + Path(file) + "\": ", 0), 0u)
          << e.what();
    }
  }
  EXPECT_TRUE(Raises<std::runtime_error>([&] { map.SetMapImgFile(Path("text.bmp")); },
                                         "Bitmap image is not valid: file \"" +
                                             Path("text.bmp") + "\""));
  EXPECT_EQ(map.MapImgFile(), Path("good.jpg"));
  EXPECT_EQ(map.MapImgWidth(), 40);
}

// A file cut short is refused with the reader's error, which names the file, and the map stays.
TEST_F(MapImages, TruncatedFilesAreRefusedByName) {
  TGeoMap map;
  map.SetMapImgFile(WriteJpeg("good.jpg", 40, 30));
  QFile good(QString::fromStdString(Path("good.jpg")));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray jpeg = good.readAll();
  // Each case pairs a whole valid file with the number of header bytes, so the file can be cut at
  // known points.
  struct TCase {
    std::string Name;
    QByteArray Whole;
    qsizetype Header;  // bytes before the pixel data
  };
  const TCase cases[] = {
      {"jpeg.jpg", jpeg, 200},
      {"bits4.bmp", BmpOf(30, 20, 4, 0, false), 54 + 64},
      {"bits8.bmp", BmpOf(30, 20, 8, 0, false), 54 + 1024},
      {"bits24.bmp", BmpOf(30, 20, 24, 0, false), 54},
      {"bits32.bmp", BmpOf(30, 20, 32, 0, false), 54},
      {"topdown.bmp", BmpOf(30, 20, 24, 0, true), 54},
      {"rle8.bmp", BmpOf(300, 20, 8, 1, false), 54 + 1024},
      {"rle4.bmp", BmpOf(300, 20, 4, 2, false), 54 + 64},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(c.Name, c.Whole);
    // The whole file loads first, which shows that any later refusal comes from the cut alone.
    map.SetMapImgFile(Path(c.Name));  // the whole file is a map
    EXPECT_EQ(map.MapImgFile(), Path(c.Name));
    // The test switches back to good.jpg so the checks after each cut can compare against a known
    // image.
    map.SetMapImgFile(Path("good.jpg"));
    // Two cuts: just after the headers (no pixel data at all) and halfway through the pixel data.
    // For bits24 the whole file is 54 + 92 * 20 = 1894 bytes, so the cuts fall at 54 and 974.
    for (const qsizetype length : {c.Header, c.Header + (c.Whole.size() - c.Header) / 2}) {
      const std::string cut = "cut" + std::to_string(length) + "_" + c.Name;
      WriteBytes(cut, c.Whole.left(length));
      try {
        map.SetMapImgFile(Path(cut));
        ADD_FAILURE() << cut << " was taken";
      } catch (const std::runtime_error& e) {
        // Every reader's message must quote the path of the cut file.
        EXPECT_NE(std::string(e.what()).find("\"" + Path(cut) + "\""), std::string::npos)
            << e.what();
      }
      EXPECT_EQ(map.MapImgFile(), Path("good.jpg"));
      EXPECT_EQ(map.MapImgWidth(), 40);
    }
  }
}

// An unknown extension is not decoded. The name changes, and the picture already held (30 wide)
// becomes the map.
TEST_F(MapImages, OtherExtensionsTakeTheCurrentPicture) {
  TGeoMap map;
  TBitmap picture(30, 20);
  map.SetMapBitmap(picture);
  EXPECT_EQ(map.MapImgFile(), "$unknown$");
  WriteBytes("map.png", "anything");
  map.SetMapImgFile(Path("map.png"));
  EXPECT_EQ(map.MapImgFile(), Path("map.png"));
  EXPECT_EQ(map.MapImgWidth(), 30);
}

// Loading and saving both report psStarting at 0 first and psEnding at 100 last. The ASSERT on
// size guarantees that front and back are separate reports.
TEST_F(MapImages, LoadingAndSavingReportProgressToTheEnd) {
  TGeoMap map;
  std::vector<std::pair<TProgressStage, int>> reports;
  map.OnDataLoading = [&](TGeoMap* Sender, TProgressStage Stage, uint8_t Percent, bool,
                          const TRect&, const std::string&) {
    EXPECT_EQ(Sender, &map);
    reports.emplace_back(Stage, Percent);
  };
  const std::string file = WriteJpeg("p.jpg", 800, 600);
  for (const auto& action : std::vector<std::function<void()>>{
           [&] { map.SetMapImgFile(file); }, [&] { map.SaveMap(Path("saved.jpg"), "id"); }}) {
    reports.clear();
    action();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), (std::pair<TProgressStage, int>{psStarting, 0}));
    EXPECT_EQ(reports.back(), (std::pair<TProgressStage, int>{psEnding, 100}));
  }
}

// Saving to area.old.dat writes area.jpg and area.xml next to it, and the control then names its
// image by the bare name area.jpg.
TEST_F(MapImages, SavedMapLoadsBackWithItsCalibrationByTheBareName) {
  TGeoMap map;
  map.SetMapImgFile(WriteJpeg("scan.jpg", 400, 300));
  map.SetCalibModel(cmEquiRect);
  map.AddCalibPoint(45.0, 8.0, 100, 75);
  map.AddCalibPoint(45.0, 10.0, 300, 75);
  map.AddCalibPoint(44.0, 8.0, 100, 225);
  map.SaveMap(Path("area.old.dat"), "area");
  EXPECT_EQ(map.MapImgFile(), "area.jpg");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("area.jpg"))));

  TGeoMap loaded;
  // The record stores only area.jpg, so the hook has to point the loader into the temporary
  // directory.
  loaded.OnMapImageRequest = [&](TGeoMap*, std::string& FileName) { FileName = Path(FileName); };
  ASSERT_TRUE(loaded.LoadCalDataFromXML(Path("area.xml"), "area"));
  EXPECT_EQ(loaded.MapImgFile(), "area.jpg");
  EXPECT_EQ(loaded.MapImgWidth(), 400);
  EXPECT_EQ(loaded.CalibModel(), cmEquiRect);
  // Calibration points are numbered from 1, as CalQuads[1] is the first point in the resize test.
  EXPECT_EQ(loaded.CalibData().CalQuads[2], map.CalibData().CalQuads[2]);
  bool valid = false;
  // Longitude 8 is at x 100 and longitude 10 is at x 300, so x 200 gives 9.
  EXPECT_NEAR(loaded.CalcLongitude(200, 150, valid), 9.0, 1e-9);
  EXPECT_TRUE(valid);
  // The extents belong to the image that the file named, not to the one shown before.
  EXPECT_EQ(loaded.CalibData().Corners, map.CalibData().Corners);
}

// The calibration writers name the map image shown, whatever map name the record held before,
// and the record then holds that name.
TEST_F(MapImages, CalibrationWritersNameTheMapImageShown) {
  // Three writers are tested: an open text file, a named file and a memory stream. Each must write
  // the image shown, even though the record says stale.jpg.
  const struct {
    const char* Writer;
    std::function<std::string(TGeoMap&)> Write;
  } writers[] = {
      {"open file",
       [](TGeoMap& m) {
         TMemoryStream bytes;
         {
           // The TTextFile lives in its own block, so it is destroyed before the stream's bytes
           // are read.
           TTextFile out(bytes, tmRewrite);
           m.WriteCalDataToOpenXMLFile(out, true, "w");
         }
         return std::string(bytes.Bytes().begin(), bytes.Bytes().end());
       }},
      {"file",
       [this](TGeoMap& m) {
         m.SaveCalDataAsXML(Path("written.xml"), "w");
         QFile file(QString::fromStdString(Path("written.xml")));
         // An empty string makes the find fail, and the expectation then prints the text.
         return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
       }},
      {"stream",
       [](TGeoMap& m) {
         TMemoryStream bytes;
         m.SaveCalDataAsXML(bytes, "w");
         return std::string(bytes.Bytes().begin(), bytes.Bytes().end());
       }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.Writer);
    TGeoMap map;
    map.SetMapImgFile(WriteJpeg("shown.jpg", 40, 30));
    TCalibData record = map.CalibData();
    record.MapFName = "stale.jpg";
    map.SetCalibData(record);
    const std::string text = w.Write(map);
    EXPECT_NE(text.find("map=\"" + Path("shown.jpg") + "\""), std::string::npos) << text;
    // After writing, the record itself holds the name of the image shown.
    EXPECT_EQ(map.CalibData().MapFName, Path("shown.jpg"));
  }
}

// Saving into a directory that does not exist must fail with the target in the message and leave
// the image name unchanged.
TEST_F(MapImages, FailedSaveNamesTheFileAndKeepsTheName) {
  TGeoMap map;
  map.SetMapImgFile(WriteJpeg("keep.jpg", 40, 30));
  const std::string target = Path("missing/dir/area.jpg");
  try {
    map.SaveMap(target, "id");
    ADD_FAILURE() << "saved into a missing directory";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
  }
  EXPECT_EQ(map.MapImgFile(), Path("keep.jpg"));
}

// The space and the colon become underscores and .jpg is added. The old file is moved, not copied.
TEST_F(MapImages, RenameMakesTheNameSafeAndNeverReplacesAFile) {
  TGeoMap map;
  map.SetMapImgFile(WriteJpeg("old.jpg", 40, 30));
  EXPECT_TRUE(map.RenameMapImg("new name:1"));
  EXPECT_EQ(map.MapImgFile(), Path("new_name_1.jpg"));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("new_name_1.jpg"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("old.jpg"))));

  WriteJpeg("taken.jpg", 10, 10);
  // Refused names: one that already exists, an empty one, and one that is only the extension. Each
  // leaves the current name in place.
  for (const char* refused : {"taken", "", ".jpg"}) {
    EXPECT_FALSE(map.RenameMapImg(refused)) << refused;
    EXPECT_EQ(map.MapImgFile(), Path("new_name_1.jpg"));
  }
  // The refused rename into taken.jpg left that file's own 10-pixel picture.
  EXPECT_EQ(QImage(QString::fromStdString(Path("taken.jpg"))).width(), 10);
  // Once the image name has been cleared there is nothing to rename.
  map.SetMapImgFile(Path("absent.jpg"));
  EXPECT_FALSE(map.RenameMapImg("anything"));
}

// At factor 0.5: 1001 → 500.5 → 500, and 101 → 50.5 → 50, but 51 → 25.5 → 26. 901 → 450.5 → 450,
// which is why x 450 gives longitude 10.
TEST_F(MapImages, ResizeScalesImageAndCalibrationWithTiesToEven) {
  TGeoMap map;
  TBitmap picture(1001, 600);
  map.SetMapBitmap(picture);
  map.SetCalibModel(cmEquiRect);
  map.AddCalibPoint(45.0, 8.0, 101, 51);
  map.AddCalibPoint(45.0, 10.0, 901, 51);
  map.AddCalibPoint(44.0, 8.0, 101, 551);
  map.SetTopLeft(TPoint{40, 30});
  map.ResizeMap(0.5);
  EXPECT_EQ(map.MapImgWidth(), 500);  // 500.5 rounds to even
  EXPECT_EQ(map.MapImgHeight(), 300);
  EXPECT_EQ(map.MapBitmap().Width(), 500);
  EXPECT_EQ(map.TopLeft(), (TPoint{0, 0}));
  const TCalQuad& first = map.CalibData().CalQuads[1];
  EXPECT_EQ(first.MapX, 50);  // 50.5
  EXPECT_EQ(first.MapY, 26);  // 25.5
  bool valid = false;
  EXPECT_NEAR(map.CalcLongitude(450, 26, valid), 10.0, 1e-9) << "recalculated";

  // A factor above the bounds of a scale is taken as the new longer edge: 500 x 300 becomes 1000 x
  // 600.
  map.ResizeMap(1000);  // the longer edge
  EXPECT_EQ(map.MapImgWidth(), 1000);
  EXPECT_EQ(map.MapImgHeight(), 600);
}

// An image must be present, and the factor must be finite and positive. The map must keep at least
// one pixel and stay under the pixel limit. Every refusal leaves the image and the calibration as
// they were.
TEST_F(MapImages, RefusedResizeSaysWhyAndChangesNothing) {
  TGeoMap map;
  map.setObjectName("GeoMap1");
  EXPECT_TRUE(Raises<EKVLGeoMapError>(
      [&] { map.ResizeMap(200); },
      "Component \"GeoMap1\": Cannot resize the map: there is no map image"));
  TBitmap picture(100, 50);
  map.SetMapBitmap(picture);
  map.SetCalibModel(cmEquiRect);
  map.AddCalibPoint(45.0, 8.0, 11, 13);
  const TCalibData before = map.CalibData();
  for (const double factor : {0.0, -1.0, double(NAN), double(INFINITY)}) {
    EXPECT_THROW(map.ResizeMap(factor), EKVLGeoMapError) << factor;
  }
  // 100 * 0.001 = 0.1, which rounds to no pixels. The factor is shown with six decimals.
  EXPECT_TRUE(Raises<EKVLGeoMapError>(
      [&] { map.ResizeMap(0.001); },
      "Component \"GeoMap1\": Cannot resize the map by the factor 0.001000: the map would have "
      "no pixels"));
  // 100 x 50 times 10^6 gives 10^8 x 5 * 10^7, far above the limit.
  EXPECT_TRUE(Raises<EKVLGeoMapError>([&] { map.ResizeMap(1e6); },
                                      LimitMessage(100000000, 50000000)));
  EXPECT_EQ(map.MapImgWidth(), 100);
  EXPECT_EQ(map.MapBitmap().Width(), 100);
  EXPECT_EQ(map.CalibData(), before);
}

TEST_F(MapImages, BlankMapIsWrittenCalibratedAndLoaded) {
  TGeoMap map;
  int drawn = 0;
  // A lambda can use a static local without capturing it, so the drawing callback stays
  // captureless while still counting its calls.
  static int* calls = nullptr;
  calls = &drawn;
  // The box is given with its corners swapped, yet the callback receives LatLow 47 and LatHigh 48.
  // The image ends up 100 wide although 50 was asked.
  map.CreateAndLoadEmptyMap(Path("blank.map"), 48.0, 16.0, 47.0, 17.0, 0.0, -2.0, 50, 300,
                            [](TGeoMap*, TCanvas& Canvas, double LatLow, double, double LatHigh,
                               double, int32_t Wid, int32_t) {
                              EXPECT_EQ(LatLow, 47.0);
                              EXPECT_EQ(LatHigh, 48.0);
                              EXPECT_EQ(Wid, 100);
                              Canvas.SetPixel(50, 50, 0x000000FF);
                              ++*calls;
                            });
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(map.MapImgFile(), Path("blank.bmp"));
  EXPECT_EQ(map.MapImgWidth(), 100);
  EXPECT_EQ(map.MapImgHeight(), 300);
  EXPECT_EQ(map.CalibModel(), cmBiquadraticPn);
  EXPECT_EQ(map.Caption(), "Map generated by TGeoMap");
  ASSERT_EQ(map.CalibData().NumCalQuads, 9);
  // The grid of nine points is inset 30 pixels from each edge: x 30 to 100 - 30 = 70, and y 300 -
  // 30 = 270 up to 30.
  EXPECT_EQ(map.CalibData().CalQuads[1], (TCalQuad{47.0, 16.0, 30, 270}));
  EXPECT_EQ(map.CalibData().CalQuads[9], (TCalQuad{48.0, 17.0, 70, 30}));
  EXPECT_EQ(map.MapBitmap().PixelFormat(), pf4bit);
  EXPECT_EQ(map.MapBitmap().Canvas().Pixel(50, 50), 0x000000FFu) << "the application's data";
  EXPECT_EQ(map.MapBitmap().Canvas().Pixel(30, 100), 0u) << "the frame";
  bool valid = false;
  // The image's centre (50, 150) lies in the middle of the box, at 47.5, 16.5.
  EXPECT_NEAR(map.CalcLatitude(50, 150, valid), 47.5, 1e-6);
  EXPECT_NEAR(map.CalcLongitude(50, 150, valid), 16.5, 1e-6);
  // The record written is the box, without a resolution: the image's corners are the model's.
  QFile xml(QString::fromStdString(Path("blank.xml")));
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
  const QByteArray record = xml.readAll();
  // The corners are written top-left, bottom-left, bottom-right, top-right, with five decimals and
  // CRLF line ends.
  EXPECT_TRUE(record.contains("<corners>\r\n[48.00000,16.00000] [47.00000,16.00000] "
                              "[47.00000,17.00000] [48.00000,17.00000] \r\n</corners>"))
      << record.toStdString();
  EXPECT_FALSE(record.contains("<resolution>"));
}

// One line per pixel at most: finer steps could not be told apart, and a step below the
// coordinate's precision would never end. Maps beyond the pixel limit are refused before drawing.
TEST_F(MapImages, BlankMapStepsAndSizesAreBounded) {
  // With 1e-9 over one degree there would be 10^9 lines on 300 pixels. Near 16 a double's spacing
  // is about 3.6e-15, so adding 1e-15 leaves the value unchanged and a loop stepping by it would
  // never advance.
  struct TCase {
    double dLat, dLong;
    int32_t Wid, Hgt;
    std::string Message;  // empty: the map is made
  } cases[] = {
      {0.05, 0.05, 300, 300, ""},
      {1e-9, 0.5, 300, 300,
       "Component \"GeoMap1\": Cannot draw the blank map: a latitude step of 1e-09 degrees gives "
       "more lines than the map has pixels"},
      {0.5, 1e-15, 300, 300,
       "Component \"GeoMap1\": Cannot draw the blank map: a longitude step of 1e-15 degrees gives "
       "more lines than the map has pixels"},
      {1e-15, 1.0, 300, 300,
       "Component \"GeoMap1\": Cannot draw the blank map: a latitude step of 1e-15 degrees gives "
       "more lines than the map has pixels"},
      {1.0, 1.0, 100000, 100000, LimitMessage(100000, 100000)},
  };
  int n = 0;
  for (const TCase& c : cases) {
    const std::string stem = Path("blank" + std::to_string(++n));
    SCOPED_TRACE(stem);
    TGeoMap map;
    map.setObjectName("GeoMap1");
    const auto make = [&] {
      map.CreateAndLoadEmptyMap(stem, 47.0, 16.0, 48.0, 17.0, c.dLat, c.dLong, c.Wid, c.Hgt,
                                nullptr);
    };
    if (c.Message.empty()) {
      make();
      EXPECT_EQ(map.MapImgFile(), stem + ".bmp");
    } else {
      EXPECT_TRUE(Raises<EKVLGeoMapError>(make, c.Message));
      // A refused map writes no image file and leaves no image name.
      EXPECT_FALSE(QFile::exists(QString::fromStdString(stem + ".bmp")));
      EXPECT_EQ(map.MapImgFile(), "");
    }
  }
}

// 47.05 is 47°3'0". Steps of 0.05 and 0.06 show seconds, while 0.5, 0.07, 0.25 and 1.0 do not.
// Negative values show their absolute value with S or W.
TEST(BlankMap, LabelsCarrySecondsOnlyForFineSteps) {
  const struct {
    double Value, Step;
    bool Latitude;
    const char* Label;
  } cases[] = {
      {47.05, 0.05, true, " 47\u00B0  3'   0\" N "},
      {47.05, 0.06, true, " 47\u00B0  3'   0\" N "},
      {47.5, 0.5, true, " 47\u00B0  30' N "},
      {-33.5, 0.07, true, " 33\u00B0  30' S "},
      {16.25, 0.25, false, " 16\u00B0  15' E "},
      {-0.5, 1.0, false, " 0\u00B0  30' W "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlankMapLabel(c.Value, c.Step, c.Latitude), c.Label) << c.Value << " " << c.Step;
  }
}

// A calibration file loads the image it names. A missing file keeps the old file name, forgets the
// image and repaints once.
TEST_F(MapImages, CalibDataFileLoadsOrForgetsTheImage) {
  TGeoMap source;
  source.CreateAndLoadEmptyMap(Path("cdf"), 47.0, 16.0, 48.0, 17.0, 0.5, 0.5, 200, 150, nullptr);
  TCountingMap map;
  map.SetCalibDataFile(Path("cdf.xml"));
  EXPECT_EQ(map.CalibDataFile(), Path("cdf.xml"));
  EXPECT_EQ(map.MapImgFile(), Path("cdf.bmp"));
  EXPECT_EQ(map.MapImgWidth(), 200);
  EXPECT_EQ(map.CalibData().NumCalQuads, 9);
  map.Draws = 0;
  map.SetCalibDataFile(Path("absent.xml"));
  EXPECT_EQ(map.CalibDataFile(), Path("cdf.xml"));
  EXPECT_EQ(map.MapImgFile(), "");
  EXPECT_EQ(map.MapImgWidth(), 0);
  EXPECT_EQ(map.Draws, 1);
}

// One repaint happens when the file opens. A missing file returns false and does not repaint.
TEST_F(MapImages, LoadLandMarksRepaintsOnceWhenTheFileOpens) {
  TGeoMap source;
  source.AddLandMark(47.5, 16.5, 120.0, "peak", 0.0);
  source.SaveLandmarks(Path("lm.xml"), "set");
  TCountingMap map;
  map.Draws = 0;
  EXPECT_TRUE(map.LoadLandMarks(Path("lm.xml"), "set"));
  EXPECT_EQ(map.NumLandMarks(), 1);
  EXPECT_EQ(map.LandMark(1).Identifier, source.LandMark(1).Identifier);
  EXPECT_EQ(map.Draws, 1);
  EXPECT_FALSE(map.LoadLandMarks(Path("absent.xml"), "set"));
  EXPECT_EQ(map.Draws, 1);
}

}  // namespace

// The model step reads the map image's size, so a file gives the same calibration whatever image
// the control showed before.
TEST_F(MapImages, CalibrationFileGivesTheSameConversionsWhateverTheImageBefore) {
  TGeoMap source;
  source.SetMapImgFile(WriteJpeg("conic.jpg", 600, 500));
  source.SetCalibModel(cmEquiRect);
  for (int y = 50; y <= 450; y += 100) {
    // The latitude has a term curved in x, so the 25 points (5 x 5) are not an exact
    // equirectangular grid.
    for (int x = 50; x <= 550; x += 125) {
      source.AddCalibPoint(48.0 - 0.002 * y + 1e-6 * (x - 300) * (x - 300), 16.0 + 0.003 * x, x,
                           y);
    }
  }
  source.SetCalibModel(cmConicConformal);
  source.SaveCalDataAsXML(Path("conic.xml"), "c");
  bool valid = false;
  const double expected = source.CalcLatitude(300, 400, valid);
  TGeoMap fresh;
  TGeoMap shown;
  // This map shows a 1000 x 800 image before loading. Afterwards it must report 600, like the
  // fresh map.
  shown.SetMapImgFile(WriteJpeg("other.jpg", 1000, 800));
  for (TGeoMap* map : {&fresh, &shown}) {
    map->LoadCalDataFromXML(Path("conic.xml"), "c");
    EXPECT_EQ(map->MapImgWidth(), 600);
    EXPECT_NEAR(map->CalcLatitude(300, 400, valid), expected, 1e-4);  // 5 decimals in the file
  }
  // The two maps must agree exactly, not just within the file's five decimals.
  EXPECT_EQ(fresh.CalcLatitude(300, 400, valid), shown.CalcLatitude(300, 400, valid));
  EXPECT_EQ(fresh.CalcLongitude(300, 400, valid), shown.CalcLongitude(300, 400, valid));
}

// Corners and resolution are recomputed from a model and an image; without either, the file's
// values stay.
TEST_F(MapImages, CornersFromAFileStayWhereNothingRecomputesThem) {
  const std::string image = WriteJpeg("plain.jpg", 60, 40);
  const auto write = [&](const std::string& Name, const std::string& Header) {
    WriteBytes(Name, QByteArray::fromStdString(
                         "<geomap sig=\"DURERodov\" id=\"k\" " + Header + ">\n<corners>\n"
                         "[48.5,16.25] [47.5,16.25] [47.5,17.75] [48.5,17.75] \n</corners>\n"
                         "<resolution>12.5</resolution>\n</geomap>\n"));
  };
  // Corners and resolution must come back as written. The first file has no model to recompute
  // them, the second no image.
  write("undefined.xml", "model=\"undefined\" map=\"" + image + "\"");
  write("noimage.xml", "model=\"equirect\"");
  for (const char* file : {"undefined.xml", "noimage.xml"}) {
    SCOPED_TRACE(file);
    TGeoMap map;
    map.LoadCalDataFromXML(Path(file), "k");
    EXPECT_EQ(map.CalibData().Corners[gcoTopLeft], (TCoords{48.5, 16.25}));
    EXPECT_EQ(map.CalibData().Corners[gcoBottomRight], (TCoords{47.5, 17.75}));
    EXPECT_EQ(map.CalibData().Resolution, 12.5);
  }
}

// A save replaces files in place: names up to the system's limit, the files' modes and links.
TEST_F(MapImages, SaveMapKeepsLongNamesModesAndLinks) {
  TGeoMap map;
  map.SetMapImgFile(WriteJpeg("source.jpg", 40, 30));
  // 250 characters plus four for the extension gives 254, just under the common 255-byte name
  // limit.
  const std::string stem(250, 's');  // stem.jpg and stem.xml: 254 characters
  map.SaveMap(Path(stem + ".dat"), "long");
  EXPECT_EQ(QImage(QString::fromStdString(Path(stem + ".jpg"))).width(), 40);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path(stem + ".xml"))));

  map.SaveMap(Path("kept.dat"), "kept");
  for (const char* file : {"kept.jpg", "kept.xml"}) {
    // Owner-only modes are set before the second save, so the check after it shows whether the
    // files kept their modes.
    QFile::setPermissions(QString::fromStdString(Path(file)),
                          QFile::ReadOwner | QFile::WriteOwner);
  }
  // The relative target resolves inside the link's own directory. Writing through linked.xml must
  // leave the link in place and change kept.xml.
  QFile::link("kept.xml", QString::fromStdString(Path("linked.xml")));
  map.SaveMap(Path("kept.dat"), "again");
  map.SaveCalDataAsXML(Path("linked.xml"), "through");
  for (const char* file : {"kept.jpg", "kept.xml"}) {
    EXPECT_EQ(QFile::permissions(QString::fromStdString(Path(file))),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
        << file;
  }
  EXPECT_FALSE(QFile::symLinkTarget(QString::fromStdString(Path("linked.xml"))).isEmpty());
  QFile kept(QString::fromStdString(Path("kept.xml")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kept.readAll().contains("id=\"through\""));
}
