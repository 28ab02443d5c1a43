#include "KVL_geomap_interchange_worldfile.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "KVL_excerpt.h"

namespace {

// Our pixel positions are pixel corners, a world file's pixel centres.
constexpr double kCentreOffset = 0.5;
constexpr int kWorldFileLines = 6;
constexpr int kAffinePoints = 3;

bool IsAffine(TCalibModel Model) { return Model == cmEquiRect || Model == cmUTM; }

// Whether some three of the points span an area, so that the affine fit is determined.
bool PointsSpanPlane(const TCalibData& Data) {
  if (Data.NumCalQuads < kAffinePoints) return false;
  const TCalQuad& p = Data.CalQuads[1];
  int i = 2;
  // The first point apart from p fixes a direction; any point off that line spans the plane.
  while (i <= Data.NumCalQuads && Data.CalQuads[i].MapX == p.MapX &&
         Data.CalQuads[i].MapY == p.MapY)
    ++i;
  if (i > Data.NumCalQuads) return false;
  const int64_t ux = int64_t{Data.CalQuads[i].MapX} - p.MapX;
  const int64_t uy = int64_t{Data.CalQuads[i].MapY} - p.MapY;
  for (int j = i + 1; j <= Data.NumCalQuads; ++j) {
    const int64_t vx = int64_t{Data.CalQuads[j].MapX} - p.MapX;
    const int64_t vy = int64_t{Data.CalQuads[j].MapY} - p.MapY;
    if (ux * vy - uy * vx != 0) return true;
  }
  return false;
}

}  // namespace

TInterchangeResult WorldFileFromCalibration(const TGeoCalibration& Calib, TWorldFile& World) {
  const TCalibModel model = Calib.CalibModel();
  if (!IsAffine(model)) {
    return InterchangeFailure(0, std::string("calibration model \"") + CalibModelName(model) +
                                     "\" is not affine; a world file holds only the models "
                                     "equirect and utm");
  }
  if (!PointsSpanPlane(Calib.CalibData())) {
    return InterchangeFailure(0,
                              "the calibration needs three points that do not lie on one line "
                              "of the image to give a world file");
  }
  // Y (latitude or northing) = c1 + c2·x + c3·y and X (longitude or easting) = d1 + d2·x + d3·y.
  const auto& lat = Calib.Params().FEquRectPLSP[1];
  const auto& lon = Calib.Params().FEquRectPLSP[2];
  TWorldFile w;
  w.A = lon[2];
  w.D = lat[2];
  w.B = lon[3];
  w.E = lat[3];
  w.C = lon[1] + (lon[2] + lon[3]) * kCentreOffset;
  w.F = lat[1] + (lat[2] + lat[3]) * kCentreOffset;
  const double determinant = w.A * w.E - w.B * w.D;
  if (!std::isfinite(w.C) || !std::isfinite(w.F) || !std::isfinite(determinant) ||
      determinant == 0.0) {
    return InterchangeFailure(0, "the calibration's affine fit is degenerate");
  }
  World = w;
  return InterchangeOk();
}

std::string FormatWorldFile(const TWorldFile& World) {
  std::string text;
  for (const double v : {World.A, World.D, World.B, World.E, World.C, World.F}) {
    text += InterchangeNumber(v);
    text += '\n';
  }
  return text;
}

TInterchangeResult ParseWorldFile(std::string_view Text, TWorldFile& World) {
  std::array<double, kWorldFileLines> values{};
  int count = 0;
  int64_t line = 0;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string_view::npos) end = Text.size();
    const std::string_view content = Text.substr(start, end - start);
    start = end + 1;
    ++line;
    if (content.find_first_not_of(" \t\r") == std::string_view::npos) {
      if (count < kWorldFileLines) {
        return InterchangeFailure(line, "empty line; a world file has six numbers, one a line");
      }
      continue;
    }
    if (count == kWorldFileLines) {
      return InterchangeFailure(line, "a world file has six lines, this is a seventh");
    }
    if (!ParseInterchangeNumber(content, values[static_cast<std::size_t>(count)])) {
      return InterchangeFailure(line, "expected one number, found " + QuotedExcerpt(content));
    }
    ++count;
  }
  if (count < kWorldFileLines) {
    return InterchangeFailure(
        line + 1, "a world file has six lines, this one ends after " + std::to_string(count));
  }
  const TWorldFile w{values[0], values[1], values[2], values[3], values[4], values[5]};
  const double determinant = w.A * w.E - w.B * w.D;
  if (!std::isfinite(determinant) || determinant == 0.0) {
    return InterchangeFailure(0, "the first four numbers give parallel pixel axes (A·E - B·D = 0)");
  }
  World = w;
  return InterchangeOk();
}

TInterchangeResult CalibrationFromWorldFile(const TWorldFile& World, TImageSize Image,
                                            TCalibModel Model, TGeoCalibration& Calib) {
  if (!IsAffine(Model)) {
    return InterchangeFailure(0, std::string("a world file gives the affine models equirect and "
                                             "utm only, not \"") +
                                     CalibModelName(Model) + "\"");
  }
  if (Image.Width < 1 || Image.Height < 1) {
    return InterchangeFailure(0, "a world file does not hold the image size; it must be given");
  }
  // The coordinates of our pixel position (x, y), a pixel corner.
  const auto at = [&World](int32_t x, int32_t y) {
    const double col = x - kCentreOffset;
    const double row = y - kCentreOffset;
    return TCalQuad{World.D * col + World.E * row + World.F,
                    World.A * col + World.B * row + World.C, x, y};
  };
  TCalibData data = Calib.CalibData();
  data.NumCalLines = 0;
  data.NumCalQuads = kAffinePoints;
  data.CalQuads[1] = at(0, 0);
  data.CalQuads[2] = at(Image.Width, 0);
  data.CalQuads[3] = at(0, Image.Height);
  Calib.SetCalibData(data);
  Calib.StoreCalibModel(Model);
  Calib.RecalcCalibration();
  return InterchangeOk();
}
