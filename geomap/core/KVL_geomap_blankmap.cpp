#include "KVL_geomap_blankmap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KVL_canvas.h"
#include "KVL_colors.h"
#include "KVL_geomap_pixels.h"
#include "KVL_kvlbase.h"
#include "KVL_stringl.h"

namespace {

constexpr int32_t kFrameInset = kBlankMapFrameInset;
constexpr int32_t kDottedInset = 26;
constexpr int32_t kLabelGap = 6;     // between the frame and a parallel's label
constexpr int32_t kLabelMargin = 24;  // between the edges and a meridian's label
constexpr int32_t kMinSide = 100;
// Steps up to this many degrees are labelled with seconds.
constexpr double kSecondsStepLimit = 0.06;

// The first line at or below Low on the step grid, counted from 0 toward Low.
double FirstLine(double Low, double Step) { return std::trunc(Low / Step) * Step; }

// How many steps from the first line reach High: the lines a loop over them may draw.
double StepsToHigh(double Low, double High, double Step) {
  return (High - FirstLine(Low, Step)) / Step;
}

void DrawParallels(TCanvas& Canvas, const TBlankMapBox& B) {
  // Counted as well, for a step below the coordinate's precision.
  const auto lines = static_cast<int64_t>(StepsToHigh(B.LatLow, B.LatHigh, B.dLat)) + 1;
  double lat = FirstLine(B.LatLow, B.dLat);
  for (int64_t i = 0; i < lines && lat < B.LatHigh; ++i, lat += B.dLat) {
    const double share = (lat - B.LatLow) / (B.LatHigh - B.LatLow);
    const int32_t y = B.Hgt - RoundPixel(share * (B.Hgt - 2 * kFrameInset)) - kFrameInset;
    if (y <= kFrameInset || y >= B.Hgt - kFrameInset) continue;
    Canvas.MoveTo(kFrameInset, y);
    Canvas.LineTo(B.Wid - kFrameInset, y);
    const std::string text = BlankMapLabel(lat, B.dLat, true);
    const int32_t top = y - Canvas.TextHeight(text) / 2;
    Canvas.TextOut(kFrameInset + kLabelGap, top, text);
    Canvas.TextOut(B.Wid - kFrameInset - kLabelGap - Canvas.TextWidth(text), top, text);
  }
}

void DrawMeridians(TCanvas& Canvas, const TBlankMapBox& B) {
  const auto lines = static_cast<int64_t>(StepsToHigh(B.LongLow, B.LongHigh, B.dLong)) + 1;
  double lon = FirstLine(B.LongLow, B.dLong);
  for (int64_t i = 0; i < lines && lon < B.LongHigh; ++i, lon += B.dLong) {
    const double share = (lon - B.LongLow) / (B.LongHigh - B.LongLow);
    const int32_t x = RoundPixel(share * (B.Wid - 2 * kFrameInset)) + kFrameInset;
    if (x <= kFrameInset || x >= B.Wid - kFrameInset) continue;
    Canvas.MoveTo(x, kFrameInset);
    Canvas.LineTo(x, B.Hgt - kFrameInset);
    const std::string text = BlankMapLabel(lon, B.dLong, false);
    const int32_t left = x - Canvas.TextWidth(text) / 2;
    Canvas.TextOut(left, kLabelMargin - Canvas.TextHeight(text), text);
    Canvas.TextOut(left, B.Hgt - kLabelMargin, text);
  }
}

}  // namespace

bool BlankMapStepFits(double Low, double High, double Step, int32_t Pixels) {
  return StepsToHigh(Low, High, Step) <= Pixels;
}

std::string BlankMapLabel(double Value, double Step, bool Latitude) {
  const int32_t style = Step <= kSecondsStepLimit ? 2 : 1;
  const char* hemisphere = Latitude ? (Value >= 0 ? " N " : " S ") : (Value >= 0 ? " E " : " W ");
  return " " + FormatDegrees(style, 0, std::fabs(Value)) + hemisphere;
}

TBlankMapBox OrderedBlankMapBox(TBlankMapBox Box) {
  if (Box.LatHigh < Box.LatLow) std::swap(Box.LatHigh, Box.LatLow);
  if (Box.LongHigh < Box.LongLow) std::swap(Box.LongHigh, Box.LongLow);
  if (!(Box.dLat > 0.0)) Box.dLat = 1.0;
  if (!(Box.dLong > 0.0)) Box.dLong = 1.0;
  Box.Wid = std::max(Box.Wid, kMinSide);
  Box.Hgt = std::max(Box.Hgt, kMinSide);
  return Box;
}

void DrawBlankMap(TCanvas& Canvas, const TBlankMapBox& Box) {
  Canvas.SetPenColor(clBlack);
  Canvas.SetPenWidth(1);
  Canvas.SetPenStyle(psSolid);
  DrawRectOutline(Canvas, kFrameInset, kFrameInset, Box.Wid - kFrameInset,
                  Box.Hgt - kFrameInset);
  Canvas.SetPenStyle(psDot);
  DrawRectOutline(Canvas, kDottedInset, kDottedInset, Box.Wid - kDottedInset,
                  Box.Hgt - kDottedInset);
  Canvas.SetPenStyle(psDash);
  Canvas.SetPenColor(clSilver);
  Canvas.SetBrushStyle(bsSolid);
  Canvas.SetBrushColor(clWhite);
  DrawParallels(Canvas, Box);
  DrawMeridians(Canvas, Box);
}

TCalibData BlankMapCalibration(const TBlankMapBox& Box, const std::string& MapFileName) {
  TCalibData data;
  data.MapFName = MapFileName;
  data.Caption = kBlankMapCaption;
  data.Corners[gcoTopLeft] = TCoords{Box.LatHigh, Box.LongLow};
  data.Corners[gcoBottomLeft] = TCoords{Box.LatLow, Box.LongLow};
  data.Corners[gcoBottomRight] = TCoords{Box.LatLow, Box.LongHigh};
  data.Corners[gcoTopRight] = TCoords{Box.LatHigh, Box.LongHigh};
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j) {
      TCalQuad& quad = data.CalQuads[++data.NumCalQuads];
      quad.Latitude = Box.LatLow + (Box.LatHigh - Box.LatLow) * (i - 1) / 2;
      quad.Longitude = Box.LongLow + (Box.LongHigh - Box.LongLow) * (j - 1) / 2;
      quad.MapX = RoundPixel((j - 1) * (Box.Wid - 2 * kFrameInset) / 2.0 + kFrameInset);
      quad.MapY = RoundPixel(Box.Hgt - kFrameInset - (Box.Hgt - 2 * kFrameInset) * (i - 1) / 2.0);
    }
  }
  data.UTMZone = 0;
  data.UTMSouth = false;
  data.Ellipsoid = gelWGS84;
  return data;
}
