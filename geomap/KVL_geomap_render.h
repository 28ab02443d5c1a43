// TMapRenderer: composes the control's picture in AuxBmp (15 bits per pixel) in a fixed order:
// background, the map image (from the scaled image cache when zoomed out), OnBeforeRenderData,
// graticule / UTM grid / calibration marks, the landmarks, OnDataRendered, the highlighted
// landmark, the frame. It keeps the settings that decide what is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "KVL_colors.h"
#include "KVL_geomap_name.h"
#include "KVL_geomap_symbols.h"
#include "KVL_geomap_types.h"

class TBitmap;
class TGeoCalibration;
class TLandMarkStore;
class TMapImage;
class TMapViewport;

// The control's events as the renderer raises them, with the control as their sender.
struct TRenderEvents {
  TGeoMap* Sender = nullptr;
  const TRenderEvent* BeforeRenderData = nullptr;
  const TRenderEvent* DataRendered = nullptr;
  const TDrawLandMarkEvent* DrawLandmark = nullptr;
};

// What the control's properties decide about the picture; a renderer of copies and prints takes
// the control's as a whole.
struct TRenderSettings {
  // Below this magnification the picture comes from the scaled image cache (the default limit).
  static constexpr double kFullCacheMagLimit = 2.0 / 3.0;  // the double 0x3FE5555555555555

  bool AntiAlias = true;
  double CacheMagLimit = kFullCacheMagLimit;
  TColor ColorBackGnd = clSilver;
  TFrameStyle FrameStyle = fsSimple;
  TColor ColorFrame = clBlack;
  TColor ColorGraticule = clBlue;
  TColor ColorCalibPoints = clRed;
  std::string EmptyMsg = "GeoMap: empty";
  TShowGrat ShowGraticule = sgNone;
  double GratLineDist = 0.0;
  int32_t UTMGridDist = 0;
};

class TMapRenderer {
 public:
  static constexpr double kMaxGratLineDist = 60.0;        // degrees
  static constexpr int32_t kMaxUTMGridDist = 10'000'000;  // metres
  // The frame's 3-D lines.
  static constexpr TColor kFrameDarkLine = clBlack;
  static constexpr TColor kFrameShadowLine = clGray;
  static constexpr TColor kFrameLightLine = clWhite;

  // The rooms whose picture is drawn and the control's name; they must outlive the renderer.
  TMapRenderer(const TMapImage& Image, const TGeoCalibration& Calib, const TMapViewport& View,
               const TLandMarkStore& LandMarks, const TNameSource& Name);
  // A renderer of the same rooms with the settings of Settings, drawing the view View: pictures
  // other than the control's own (copies, prints). It has a work bitmap and a cache of its own.
  TMapRenderer(const TMapRenderer& Settings, const TMapViewport& View);
  ~TMapRenderer();
  TMapRenderer(const TMapRenderer&) = delete;
  TMapRenderer& operator=(const TMapRenderer&) = delete;

  // Composes the picture of the viewport's control size in AuxBmp, which grows to it; Visible is
  // whether the control is shown (a hidden control keeps its last map picture). A call from one of
  // the events while the picture is composed (a handler that changed the landmarks, the view or
  // the settings) draws nothing then, but has the picture composed again once it is done, up to
  // kMaxRenderRounds in all. Memory that cannot be had raises EKVLGeoMapError
  // Component "Name": insufficient memory.
  void RenderMap(bool Visible, const TRenderEvents& Events);
  static constexpr int kMaxRenderRounds = 2;
  const TBitmap& AuxBmp() const { return *FAuxBmp; }
  // The last RenderMap left the map out because the control was hidden: the picture is not the
  // control's present state.
  bool PictureStale() const { return FPictureStale; }

  // ---- the scaled image cache ----

  // Marks the cache stale: the map image changed.
  void InvalidateCache() { FCacheMag = 0.0; }
  // Magnification the cache was built at, 0 when there is none.
  double CacheMag() const { return FCacheMag; }
  // How often the cache was built, for tests and benchmarks.
  int64_t CacheBuilds() const { return FCacheBuilds; }

  // ---- settings (the control's properties) ----

  bool AntiAlias() const { return FSettings.AntiAlias; }
  void SetAntiAlias(bool Value) { FSettings.AntiAlias = Value; }
  double CacheMagLimit() const { return FSettings.CacheMagLimit; }
  // A negative value or NaN becomes 0, one above TRenderSettings::kFullCacheMagLimit that limit.
  void SetCacheMagLimit(double Value);
  TColor ColorBackGnd() const { return FSettings.ColorBackGnd; }
  void SetColorBackGnd(TColor Value) { FSettings.ColorBackGnd = Value; }
  TColor ColorGraticule() const { return FSettings.ColorGraticule; }
  void SetColorGraticule(TColor Value) { FSettings.ColorGraticule = Value; }
  TColor ColorCalibPoints() const { return FSettings.ColorCalibPoints; }
  void SetColorCalibPoints(TColor Value) { FSettings.ColorCalibPoints = Value; }
  TColor ColorFrame() const { return FSettings.ColorFrame; }
  void SetColorFrame(TColor Value) { FSettings.ColorFrame = Value; }
  const std::string& EmptyMsg() const { return FSettings.EmptyMsg; }
  void SetEmptyMsg(const std::string& Value) { FSettings.EmptyMsg = Value; }
  TFrameStyle FrameStyle() const { return FSettings.FrameStyle; }
  // False when the value is the current one.
  bool SetFrameStyle(TFrameStyle Value);
  // Degrees between graticule lines, 0 = automatic.
  double GratLineDist() const { return FSettings.GratLineDist; }
  // A negative value or NaN becomes 0, a value above kMaxGratLineDist becomes that maximum.
  void SetGratLineDist(double Value);
  // Metres between UTM grid lines, 0 = automatic.
  int32_t UTMGridDist() const { return FSettings.UTMGridDist; }
  // Clamped to 0 ... kMaxUTMGridDist.
  void SetUTMGridDist(int32_t Value);
  TShowGrat ShowGraticule() const { return FSettings.ShowGraticule; }
  // False when the value is the current one.
  bool SetShowGraticule(TShowGrat Value);

 private:
  // Steps of RenderMap.
  void Compose(bool Visible, const TRenderEvents& Events);
  void FillBackground(TCanvas& Canvas, TImageSize Control) const;
  void RefreshCache(double Mag);
  // The part of the scaled cache (when valid) or of the full bitmap that the control shows.
  struct TImageWindow {
    const TBitmap* Source = nullptr;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // pixels of Source
  };
  TImageWindow ImageWindow(TImageSize Control) const;
  bool ImageCoversControl(TImageSize Control) const;
  void DrawMapImage(TCanvas& Canvas, TImageSize Control) const;
  // The landmark passes (KVL_geomap_render_landmarks.cpp).
  void DrawLandMarks(TCanvas& Canvas, const TRenderEvents& Events);
  void DrawHighLightedLandMark(TCanvas& Canvas, const TRenderEvents& Events);
  // 1, or LMRandomDisplayThreshold over the landmarks of visible classes in view when more lie
  // there.
  double LandMarkSamplingProbability(TImageSize Control) const;
  // The landmark pass when no handler is attached, so that nothing changes the list meanwhile.
  void DrawSampledLandMarks(TCanvas& Canvas, double P, TImageSize Control);
  // The control pixel of a landmark's position; false when it has no map image pixel.
  bool LandMarkPixel(double Latitude, double Longitude, TPoint& P) const;
  // Raises OnDrawLandmark; true when the handler drew the landmark itself.
  bool HandledByApplication(TCanvas& Canvas, TPoint P, const TLandMark& LandMark,
                            const TRenderEvents& Events) const;

  const TMapImage& FImage;
  const TGeoCalibration& FCalib;
  const TMapViewport& FView;
  const TLandMarkStore& FLandMarks;
  const TNameSource& FName;  // quoted in error messages: Component "Name": reason
  TLandMarkPainter FSymbols;           // keeps its symbol and caption masks across frames
  std::unique_ptr<TBitmap> FAuxBmp;    // 15 bits per pixel
  std::unique_ptr<TBitmap> FImgCache;  // 15 bits per pixel
  bool FPictureStale = false;
  double FCacheMag = 0.0;              // 0 = no cache
  bool FCacheAA = true;                // AntiAlias of the cache
  int64_t FCacheBuilds = 0;
  bool FRendering = false;    // inside RenderMap
  bool FRenderAgain = false;  // RenderMap was called from an event of the picture being drawn
  TRenderSettings FSettings;
};
