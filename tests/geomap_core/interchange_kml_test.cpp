// Calibrated maps as KML ground overlays in KMZ archives: rectangles in longitude and latitude as
// a LatLonBox with its rotation, other maps as a gx:LatLonQuad, both read back to the corners.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "KVL_geomap_interchange_crs.h"
#include "KVL_geomap_interchange_kml.h"
#include "KVL_geomap_interchange_kmz.h"

namespace {

constexpr TImageSize kImage{400, 300};

// An equirect calibration whose pixel (x, y) lies at longitude Lon0 + a x + b y, latitude
// Lat0 + c x + d y.
void Affine(TGeoCalibration& Calib, double A, double B, double C, double D) {
  TCalibData data = Calib.CalibData();
  data.NumCalQuads = 3;
  const int pixels[3][2] = {{0, 0}, {kImage.Width, 0}, {0, kImage.Height}};
  for (int i = 0; i < 3; ++i) {
    const double x = pixels[i][0];
    const double y = pixels[i][1];
    data.CalQuads[i + 1] = TCalQuad{47.0 + C * x + D * y, 8.0 + A * x + B * y, pixels[i][0],
                                    pixels[i][1]};
  }
  StoreReadCalibration(data, cmEquiRect, Calib);
}

TEST(KmlInterchangeTest, BoxOrQuadReadsBackToTheCorners) {
  const double turn = 30.0 * std::acos(-1.0) / 180.0;
  const double s = 1e-4;
  struct Case {
    const char* name;
    double a, b, c, d;
    const char* element;
    double rotation;  // degrees; NaN for a quad
  };
  const Case cases[] = {
      {"north up", s, 0, 0, -s, "<LatLonBox>", 0.0},
      {"turned", s * std::cos(turn), s * std::sin(turn), s * std::sin(turn), -s * std::cos(turn),
       "<LatLonBox>", 30.0},
      {"sheared", s, s / 2, 0, -s, "<gx:LatLonQuad>", std::nan("")},
      {"mirrored", s, 0, 0, s, "<gx:LatLonQuad>", std::nan("")},
  };
  for (const Case& k : cases) {
    TFixedImageExtent image(kImage);
    TGeoCalibration calib(image);
    Affine(calib, k.a, k.b, k.c, k.d);
    std::string kml;
    ASSERT_TRUE(FormatKml(calib, "map & co.jpg", kml)) << k.name;
    EXPECT_NE(kml.find(k.element), std::string::npos) << k.name << "\n" << kml;
    if (!std::isnan(k.rotation)) {
      const std::size_t at = kml.find("<rotation>");
      ASSERT_NE(at, std::string::npos) << k.name;
      EXPECT_NEAR(std::stod(kml.substr(at + 10)), k.rotation, 1e-6) << k.name;
    }

    TFixedImageExtent readImage(kImage);
    TGeoCalibration read(readImage);
    std::string name;
    const TInterchangeResult result = ReadKml(kml, kImage, read, name);
    ASSERT_TRUE(result) << k.name << ": " << result.Message;
    EXPECT_EQ(name, "map & co.jpg");
    const TCalibData& data = read.CalibData();
    ASSERT_EQ(data.NumCalQuads, 4) << k.name;
    const TCorners order[4] = {gcoBottomLeft, gcoBottomRight, gcoTopRight, gcoTopLeft};
    for (int i = 0; i < 4; ++i) {
      const auto& corner = calib.CalibData().Corners[order[i]];
      EXPECT_NEAR(data.CalQuads[i + 1].Latitude, corner.Latit, 1e-9) << k.name << " " << i;
      EXPECT_NEAR(data.CalQuads[i + 1].Longitude, corner.Longit, 1e-9) << k.name << " " << i;
    }
  }
}

TEST(KmlInterchangeTest, BadOverlaysNameTheElement) {
  const std::string head = "<kml><GroundOverlay>\n";
  const std::pair<std::string, const char*> cases[] = {
      {head + "<LatLonBox><north>1</north><south>x</south></LatLonBox></GroundOverlay></kml>",
       "<south>"},
      {head + "<LatLonBox><north>1</north><south>2</south><east>3</east><west>0</west>"
              "</LatLonBox></GroundOverlay></kml>",
       "north > south"},
      {head + "<gx:LatLonQuad><coordinates>0,0 1,0 1,1</coordinates></gx:LatLonQuad>"
              "</GroundOverlay></kml>",
       "four longitude,latitude pairs"},
      {head + "</GroundOverlay></kml>", "neither"},
      {"<kml/>", "no <GroundOverlay>"},
  };
  for (const auto& [text, message] : cases) {
    TFixedImageExtent image(kImage);
    TGeoCalibration calib(image);
    Affine(calib, 1e-4, 0, 0, -1e-4);
    const TCalibData before = calib.CalibData();
    std::string name;
    const TInterchangeResult result = ReadKml(text, kImage, calib, name);
    EXPECT_FALSE(result) << text;
    EXPECT_NE(result.Message.find(message), std::string::npos) << result.Message;
    EXPECT_EQ(calib.CalibData(), before) << text;
  }
}

// Sizes beyond int32_t or of no pixels are no sizes.
TEST(KmlInterchangeTest, ImageSizeComesFromJpegPngOrBmpHeaders) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  const std::pair<std::string, std::optional<TImageSize>> cases[] = {
      {std::string("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xC2\0\x11\x08\x01\x2C\x01\x90", 17),
       TImageSize{400, 300}},
      {png + std::string("\0\0\x01\x90\0\0\x01\x2C", 8), TImageSize{400, 300}},
      {png + std::string("\xFF\xFF\xFF\x71\0\0\x01\x2C", 8), std::nullopt},
      {png + std::string("\0\0\x01\x90\0\0\0\0", 8), std::nullopt},
      {"BM" + std::string(16, '\0') + std::string("\x90\x01\0\0\xD4\xFE\xFF\xFF", 8),
       TImageSize{400, 300}},
      {std::string("\xFF\xD8\xFF\xE0\0\x01", 6), std::nullopt},
      {"GIF89a", std::nullopt},
  };
  for (const auto& [bytes, size] : cases) EXPECT_EQ(ImageSizeOfHeader(bytes), size) << bytes;
}

TEST(KmlInterchangeTest, KmzHoldsTheDocumentAndTheImage) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmo_kmz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The header of a baseline JPEG of 400 x 300 pixels: SOI, then SOF0 with height and width.
  const std::string jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\x01\x2C\x01\x90\x03", 12);
  std::ofstream((dir / "map.jpg").string(), std::ios::binary) << jpeg;
  TFixedImageExtent image(kImage);
  TGeoCalibration calib(image);
  Affine(calib, 1e-4, 0, 0, -1e-4);
  const std::string kmz = (dir / "map.kmz").string();
  ASSERT_TRUE(SaveKmz(calib, (dir / "map.jpg").string(), kmz));
  std::string kml;
  TImageSize size;
  const TInterchangeResult loaded = LoadKmz(kmz, kml, size);
  ASSERT_TRUE(loaded) << loaded.Message;
  EXPECT_EQ(size, kImage);
  std::string written;
  ASSERT_TRUE(FormatKml(calib, "map.jpg", written));
  EXPECT_EQ(kml, written);
  EXPECT_FALSE(LoadKmz((dir / "map.jpg").string(), kml, size));
  std::filesystem::remove_all(dir);
}

}  // namespace
