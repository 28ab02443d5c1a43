// TGeoMap: a control that shows a raster map image and ties its pixels to geographic coordinates.
// A facade: each concern lives in a class of its own that the control owns and forwards to in one
// line; the control adds what needs Qt: repainting, events, and Qt's paint and resize events.
//
// Rooms: TMapImage (KVL_geomap_images.h: the map image, its file name and size),
// TGeoCalibration (KVL_geomap_calibration.h: calibration and conversions), TMapViewport
// (KVL_geomap_viewport.h: TopLeft, Magnification, zoom history), TLandMarkStore
// (KVL_geomap_landmarks.h), TMapRenderer (KVL_geomap_render.h: the picture and its settings,
// drawing the overlay of KVL_geomap_graticule.h and the landmarks of KVL_geomap_symbols.h),
// TMapMouseController (KVL_geomap_mouse.h: panning, zooming, rubber band and mouse box),
// TMapOutput (KVL_geomap_output.h: clipboard, printing, copying to bitmaps).
// KVL_geomap.cpp holds the lifecycle and painting, KVL_geomap_state.cpp the properties that
// repaint, KVL_geomap_files.cpp the map image, calibration and landmark files,
// KVL_geomap_qtproperties.cpp the published properties in Qt's types for Qt Designer.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "KVL_geomap_calibration.h"
#include "KVL_geomap_files_calibration.h"
#include "KVL_geomap_files_landmarks.h"
#include "KVL_geomap_images.h"
#include "KVL_geomap_landmarks.h"
#include "KVL_geomap_mouse.h"
#include "KVL_geomap_output.h"
#include "KVL_geomap_qtproperties.h"
#include "KVL_geomap_render.h"
#include "KVL_geomap_types.h"
#include "KVL_geomap_viewport.h"

class TBitmap;
class TPrinter;

class TGeoMap : public QWidget {
  Q_OBJECT
  // The published properties that Qt Designer can edit. The setters follow Qt's naming, as the
  // code that uic generates from a form calls them; see "Qt's property system" below.
  Q_PROPERTY(bool AllowPan READ AllowPan WRITE setAllowPan)
  Q_PROPERTY(bool AntiAlias READ AntiAlias WRITE setAntiAlias)
  Q_PROPERTY(GeoMapQt::TCalibModel CalibModel READ calibModel WRITE setCalibModel)
  Q_PROPERTY(double CacheMagLimit READ CacheMagLimit WRITE setCacheMagLimit)
  Q_PROPERTY(QColor ColorBackGnd READ colorBackGnd WRITE setColorBackGnd)
  Q_PROPERTY(QColor ColorGraticule READ colorGraticule WRITE setColorGraticule)
  Q_PROPERTY(QColor ColorCalibPoints READ colorCalibPoints WRITE setColorCalibPoints)
  Q_PROPERTY(QColor ColorFrame READ colorFrame WRITE setColorFrame)
  Q_PROPERTY(bool ConfinePanToMapImage READ ConfinePanToMapImage WRITE setConfinePanToMapImage)
  Q_PROPERTY(QString EmptyMsg READ emptyMsg WRITE setEmptyMsg)
  Q_PROPERTY(GeoMapQt::TFrameStyle FrameStyle READ frameStyle WRITE setFrameStyle)
  Q_PROPERTY(qlonglong MaxMapPixels READ maxMapPixels WRITE setMaxMapPixels)
  Q_PROPERTY(double GratLineDist READ GratLineDist WRITE setGratLineDist)
  Q_PROPERTY(int UTMGridDist READ UTMGridDist WRITE setUTMGridDist)
  Q_PROPERTY(int UTMZone READ UTMZone WRITE setUTMZone)
  Q_PROPERTY(GeoMapQt::THemisphere UTMHemisphere READ utmHemisphere WRITE setUTMHemisphere)
  Q_PROPERTY(GeoMapQt::TMouseActMode MouseAction READ mouseAction WRITE setMouseAction)
  Q_PROPERTY(GeoMapQt::TShowGrat ShowGraticule READ showGraticule WRITE setShowGraticule)

 public:
  static constexpr int32_t kZoomHistorySize = TMapViewport::kZoomHistorySize;
  static constexpr double kMinMagnification = TMapViewport::kMinMagnification;
  static constexpr double kMaxMagnification = TMapViewport::kMaxMagnification;
  static constexpr int64_t kDefaultMaxMapPixels = TMapImage::kDefaultMaxMapPixels;
  static constexpr int32_t kDefaultWidth = 500;  // control pixels
  static constexpr int32_t kDefaultHeight = 400;

  // Raises EKVLGeoMapError Component "Name": insufficient memory when the landmark storage cannot
  // be obtained.
  explicit TGeoMap(QWidget* AOwner = nullptr);
  ~TGeoMap() override;

  // The name that messages quote (the object name).
  std::string Name() const { return objectName().toStdString(); }

  // Composes the picture in AuxBmp and copies it to the front buffer; nothing while
  // SuppressPaint is true. A control hidden itself (not only by a window not shown yet) keeps its
  // last map picture and draws the present one when it is shown.
  virtual void Paint();
  // What the screen shows: the last picture that Paint copied out.
  const TBitmap& FrontBuffer() const { return *FFrontBmp; }

  // ---- published properties ----

  bool AllowPan() const { return FMouse.AllowPan(); }
  void SetAllowPan(bool Value) { FMouse.SetAllowPan(Value); }
  bool AntiAlias() const { return FRenderer.AntiAlias(); }
  void SetAntiAlias(bool Value);
  TCalibModel CalibModel() const { return FCalib.CalibModel(); }
  void SetCalibModel(TCalibModel Model) { FCalib.SetCalibModel(Model); }
  double CacheMagLimit() const { return FRenderer.CacheMagLimit(); }
  // Repaints only when Magnification is below the full limit, where a cache can be in use.
  void SetCacheMagLimit(double Value);
  // Colours repaint even when unchanged.
  TColor ColorBackGnd() const { return FRenderer.ColorBackGnd(); }
  void SetColorBackGnd(TColor Value);
  TColor ColorGraticule() const { return FRenderer.ColorGraticule(); }
  void SetColorGraticule(TColor Value);
  TColor ColorCalibPoints() const { return FRenderer.ColorCalibPoints(); }
  void SetColorCalibPoints(TColor Value);
  TColor ColorFrame() const { return FRenderer.ColorFrame(); }
  void SetColorFrame(TColor Value);
  bool ConfinePanToMapImage() const { return FView.ConfinePanToMapImage(); }
  // True confines the view at once, without repainting.
  void SetConfinePanToMapImage(bool Value) { FView.SetConfinePanToMapImage(Value); }
  const std::string& EmptyMsg() const { return FRenderer.EmptyMsg(); }
  void SetEmptyMsg(const std::string& Value);
  TFrameStyle FrameStyle() const { return FRenderer.FrameStyle(); }
  void SetFrameStyle(TFrameStyle Value);
  // An extension: the largest map image taken, width x height pixels, kDefaultMaxMapPixels
  // unless the application allows more (see TMapImage::SetMaxMapPixels). The present image stays.
  int64_t MaxMapPixels() const { return FImage.MaxMapPixels(); }
  void SetMaxMapPixels(int64_t Value) { FImage.SetMaxMapPixels(Value); }
  double GratLineDist() const { return FRenderer.GratLineDist(); }  // degrees, 0 = automatic
  void SetGratLineDist(double Value);
  int32_t UTMGridDist() const { return FRenderer.UTMGridDist(); }  // metres, 0 = automatic
  void SetUTMGridDist(int32_t Value);
  int32_t UTMZone() const { return FCalib.CalibData().UTMZone; }
  void SetUTMZone(int32_t Value) { FCalib.SetUTMZone(Value); }
  THemisphere UTMHemisphere() const { return FCalib.UTMHemisphere(); }
  void SetUTMHemisphere(THemisphere Value) { FCalib.SetUTMHemisphere(Value); }
  TMouseActMode MouseAction() const { return FMouse.MouseAction(); }
  void SetMouseAction(TMouseActMode Value) { FMouse.SetMouseAction(Value); }
  TShowGrat ShowGraticule() const { return FRenderer.ShowGraticule(); }
  void SetShowGraticule(TShowGrat Value);

  // ---- Qt's property system (KVL_geomap_qtproperties.cpp) ----
  // The published properties above in Qt's types, forwarded to them; an enumeration value that
  // names no enumerator is ignored.

  void setAllowPan(bool Value);
  void setAntiAlias(bool Value);
  GeoMapQt::TCalibModel calibModel() const;
  void setCalibModel(GeoMapQt::TCalibModel Value);
  void setCacheMagLimit(double Value);
  QColor colorBackGnd() const;
  void setColorBackGnd(const QColor& Value);
  QColor colorGraticule() const;
  void setColorGraticule(const QColor& Value);
  QColor colorCalibPoints() const;
  void setColorCalibPoints(const QColor& Value);
  QColor colorFrame() const;
  void setColorFrame(const QColor& Value);
  void setConfinePanToMapImage(bool Value);
  QString emptyMsg() const;
  void setEmptyMsg(const QString& Value);
  qlonglong maxMapPixels() const;
  void setMaxMapPixels(qlonglong Value);
  GeoMapQt::TFrameStyle frameStyle() const;
  void setFrameStyle(GeoMapQt::TFrameStyle Value);
  void setGratLineDist(double Value);
  void setUTMGridDist(int Value);
  void setUTMZone(int Value);
  GeoMapQt::THemisphere utmHemisphere() const;
  void setUTMHemisphere(GeoMapQt::THemisphere Value);
  GeoMapQt::TMouseActMode mouseAction() const;
  void setMouseAction(GeoMapQt::TMouseActMode Value);
  GeoMapQt::TShowGrat showGraticule() const;
  void setShowGraticule(GeoMapQt::TShowGrat Value);

  // ---- public properties ----

  const TCalibData& CalibData() const { return FCalib.CalibData(); }
  // Replaces the record without recalculation or repaint; see TGeoCalibration::SetCalibData.
  void SetCalibData(const TCalibData& Data) { FCalib.SetCalibData(Data); }
  const std::string& CalibDataFile() const { return FCalDatName; }
  // Loads the calibration file F (the first block) and its map image; a file that does not exist
  // leaves the control without a map image (CalibDataFile and the bitmap stay). Repaints.
  void SetCalibDataFile(const std::string& F);
  const std::string& Caption() const { return FCalib.CalibData().Caption; }
  void SetCaption(const std::string& Value) { FCalib.SetCaption(Value); }
  int32_t HighLightLandMark() const { return FLandMarks.HighLightLandMark(); }
  void SetHighLightLandMark(int32_t Value) { FLandMarks.SetHighLightLandMark(Value); }
  const TLandMark& LandMarkDefault() const { return FLandMarks.LandMarkDefault(); }
  void SetLandMarkDefault(const TLandMark& Value) { FLandMarks.SetLandMarkDefault(Value); }
  double LastClickLatitude() const;   // degrees, 0 when not valid
  double LastClickLongitude() const;  // degrees, 0 when not valid
  int32_t LastClickPosX() const { return FMouse.LastClickPos().X; }
  int32_t LastClickPosY() const { return FMouse.LastClickPos().Y; }
  int32_t LMRandomDisplayThreshold() const { return FLandMarks.LMRandomDisplayThreshold(); }
  void SetLMRandomDisplayThreshold(int32_t Value);
  double Magnification() const { return FView.Magnification(); }
  // Values outside kMinMagnification ... Viewport().MaxMagnification() (one map image pixel
  // covers the whole control) are clamped; NaN and values <= 0 are ignored. TopLeft is not
  // adjusted.
  void SetMagnification(double Value);
  const std::string& MapImgFile() const { return FImage.FileName(); }
  // Loads the map image file Name (OnMapImageRequest may name the file actually read; see
  // TMapImage::Load for readers, limits and errors), shows it from its top-left pixel and
  // repaints. A file that does not exist leaves the control without a map image.
  void SetMapImgFile(const std::string& Name);
  int32_t MapImgWidth() const { return FImage.MapImageSize().Width; }
  int32_t MapImgHeight() const { return FImage.MapImageSize().Height; }
  const TBitmap& MapBitmap() const { return FImage.Bitmap(); }
  // Copies Picture in as the map image "$unknown$", shows it from its top-left pixel and repaints.
  // A picture of more than MaxMapPixels raises EKVLGeoMapError and changes nothing.
  void SetMapBitmap(const TBitmap& Picture);
  int32_t NumLandMarks() const { return FLandMarks.NumLandMarks(); }
  bool SuppressPaint() const { return FSuppressPaint; }
  void SetSuppressPaint(bool Value);
  TPoint TopLeft() const { return FView.TopLeft(); }
  void SetTopLeft(TPoint Value);
  TZoomState ZoomState() const { return FMouse.ZoomState(); }

  // ---- view operations ----

  // Empties calibration, captions, map image name and size; keeps the bitmap.
  void Clear();
  // Returns to the view stored Index steps back (0 = the last, -15 the oldest).
  void ZoomHistory(int32_t Index);
  void ClearZoomHistory() { FView.ClearZoomHistory(); }
  // Stores the current view in the zoom history, for views that an application sets itself.
  void PushZoomHistory() { FView.PushZoomHistory(); }
  void PanMapToFillWindow() { FView.PanMapToFillWindow(); }
  // Fits the whole image into the control; without an image (a side of 0 pixels) nothing
  // changes and nothing is drawn.
  void ZoomFitPage();
  // Centres the view on a map image pixel, confined to the image.
  void BringMapPixelToCenter(TPoint APoint);
  // Centres the view on a position (degrees); nothing when the position has no pixel.
  void BringLocationToCenter(double Latitude, double Longitude);
  TPoint ControlToMapImage(TPoint APoint) const { return FView.ControlToMapImage(APoint); }
  TPoint MapImageToControl(TPoint APoint) const { return FView.MapImageToControl(APoint); }

  // Lets the user draw a box and waits for it (TMapMouseController::MouseBox: one box at a time, a
  // second call returns false at once). A hidden control returns false at once, and hiding the
  // control abandons the box. When the control is destroyed during the wait, the call returns
  // false and the caller must not touch the control any more.
  bool MouseBox(int32_t& xLo, int32_t& yLo, int32_t& xHi, int32_t& yHi) {
    return isVisible() && FMouse.MouseBox(xLo, yLo, xHi, yHi);
  }
  void MouseBoxAbort() { FMouse.MouseBoxAbort(); }

  // The applied window layout: the zoom history stores no view in between.
  void BeginLayoutLoad() { FView.BeginLayoutLoad(); }
  void EndLayoutLoad() { FView.EndLayoutLoad(); }

  // ---- map image files (KVL_geomap_images.h) ----

  // Writes the calibration to FileName's stem + ".xml" under DataID and the map image as JPEG
  // beside it; MapImgFile becomes the bare name stem + ".jpg". Each file is replaced atomically.
  void SaveMap(const std::string& FileName, const std::string& DataID);
  // Renames the map image file within its directory (TMapImage::Rename); no repaint.
  bool RenameMapImg(const std::string& Name) { return FImage.Rename(Name); }
  // Resamples the map image so that its longer edge gets LongerEdgeLength pixels.
  void ResizeMap(int32_t LongerEdgeLength);
  // Resamples the map image by Magnification (AntiAlias chooses averaging), scales the
  // calibration points with it and recalculates. Errors as TMapImage::Resample, changing nothing.
  void ResizeMap(double Magnification);
  // Writes a blank graticule map of the box as FName's stem + ".bmp" with its calibration as
  // stem + ".xml", and loads both.
  void CreateAndLoadEmptyMap(const std::string& FName, double LatLow, double LongLow,
                             double LatHigh, double LongHigh, double dLat, double dLong,
                             int32_t Wid, int32_t Hgt, TOnDrawMapDataEvent OnDrawMapData);

  // ---- calibration files (KVL_geomap_files_calibration.h) ----
  // The writers store MapImgFile as the calibration's map file name. A successful read loads the
  // map image the block names (repainting); a failed one changes nothing.

  void WriteCalDataToOpenXMLFile(TTextFile& File, bool WithDeclaration,
                                 const std::string& DataID) {
    ::WriteCalDataToOpenXMLFile(FCalib, File, WithDeclaration, DataID, MapImgFile());
  }
  void SaveCalDataAsXML(const std::string& FileName, const std::string& DataID) {
    ::SaveCalDataAsXML(FCalib, FileName, DataID, MapImgFile());
  }
  void SaveCalDataAsXML(TStream& OutStream, const std::string& DataID) {
    ::SaveCalDataAsXML(FCalib, OutStream, DataID, MapImgFile());
  }
  TCalFileResult ReadCalDataFromOpenXMLFile(TTextFile& File, const std::string& DataID);
  TCalFileResult LoadCalDataFromXML(const std::string& FName, const std::string& DataID);
  TCalFileResult LoadCalDataFromXML(TMemoryStream& InStream, const std::string& DataID);

  // ---- landmark files (KVL_geomap_files_landmarks.h) ----

  void WriteLandMarksToOpenXMLFile(TTextFile& File, bool XmlDeclaration,
                                   const std::string& DataID) const {
    ::WriteLandMarksToOpenXMLFile(FLandMarks, File, XmlDeclaration, DataID);
  }
  void SaveLandmarks(const std::string& FileName, const std::string& DataID) const {
    ::SaveLandmarks(FLandMarks, FileName, DataID);
  }
  // Does not repaint.
  TLandMarkReadResult ReadLandMarksFromOpenXMLFile(TTextFile& File, const std::string& DataID) {
    return ::ReadLandMarksFromOpenXMLFile(FLandMarks, File, DataID);
  }
  // Repaints when the file could be opened.
  TLandMarkReadResult LoadLandMarks(const std::string& FName, const std::string& DataID);

  // ---- the rooms, for what the facade does not forward ----

  TGeoCalibration& Calibration() { return FCalib; }
  const TGeoCalibration& Calibration() const { return FCalib; }
  const TMapViewport& Viewport() const { return FView; }
  TLandMarkStore& LandMarks() { return FLandMarks; }
  const TLandMarkStore& LandMarks() const { return FLandMarks; }
  const TMapRenderer& Renderer() const { return FRenderer; }
  const TMapMouseController& Mouse() const { return FMouse; }

  // ---- calibration and conversions (KVL_geomap_calibration.h) ----

  bool AddCalibPoint(TGratLineKind Kind, double LineValue, int32_t PixPosX, int32_t PixPosY) {
    return FCalib.AddCalibPoint(Kind, LineValue, PixPosX, PixPosY);
  }
  bool AddCalibPoint(double Latit, double Longit, int32_t PixPosX, int32_t PixPosY) {
    return FCalib.AddCalibPoint(Latit, Longit, PixPosX, PixPosY);
  }
  bool AddCalibPoint(double Northing, double Easting, int32_t Zone, THemisphere Hemisphere,
                     int32_t PixPosX, int32_t PixPosY) {
    return FCalib.AddCalibPoint(Northing, Easting, Zone, Hemisphere, PixPosX, PixPosY);
  }
  bool RemoveCalibPoint(TGratLineKind Kind, double LineValue, int32_t PixPosX, int32_t PixPosY) {
    return FCalib.RemoveCalibPoint(Kind, LineValue, PixPosX, PixPosY);
  }
  bool RemoveCalibPoint(int32_t PixPosX, int32_t PixPosY) {
    return FCalib.RemoveCalibPoint(PixPosX, PixPosY);
  }
  void RestoreLastDeletedCalPoint() { FCalib.RestoreLastDeletedCalPoint(); }
  void ClearCalibData() { FCalib.ClearCalibData(); }
  void RecalcCalibration() { FCalib.RecalcCalibration(); }
  void CalibQuality(double& QualX, double& QualY) const { FCalib.CalibQuality(QualX, QualY); }
  double CalcLatitude(int32_t x, int32_t y, bool& valid) const {
    return FCalib.CalcLatitude(x, y, valid);
  }
  double CalcLatitude(TPoint APoint, bool& valid) const {
    return FCalib.CalcLatitude(APoint, valid);
  }
  double CalcLongitude(int32_t x, int32_t y, bool& valid) const {
    return FCalib.CalcLongitude(x, y, valid);
  }
  double CalcLongitude(TPoint APoint, bool& valid) const {
    return FCalib.CalcLongitude(APoint, valid);
  }
  bool CalcPixelCoords(double Lat, double Long, int32_t& x, int32_t& y) const {
    return FCalib.CalcPixelCoords(Lat, Long, x, y);
  }
  bool CalcPixelCoordsUTM(double Northing, double Easting, int32_t& x, int32_t& y) const {
    return FCalib.CalcPixelCoordsUTM(Northing, Easting, x, y);
  }
  bool IsPositionWithinMap(double Latit, double Longit) const {
    return FCalib.IsPositionWithinMap(Latit, Longit);
  }
  void CalcExtentsAndResolution() { FCalib.CalcExtentsAndResolution(); }

  // ---- landmarks (KVL_geomap_landmarks.h); changes repaint ----

  void AddLandMark(double Lat, double Long, double Altitude) {
    FLandMarks.AddLandMark(Lat, Long, Altitude);
  }
  void AddLandMark(double Lat, double Long, double Altitude, const std::string& Identifier,
                   TDateTime Time) {
    FLandMarks.AddLandMark(Lat, Long, Altitude, Identifier, Time);
  }
  void AddLandMark(double Lat, double Long, double Altitude, const std::string& CaptionText,
                   int32_t CaptionSize, TColor CaptionColor) {
    FLandMarks.AddLandMark(Lat, Long, Altitude, CaptionText, CaptionSize, CaptionColor);
  }
  void AddLandMark(double Lat, double Long, double Altitude, const std::string& Identifier,
                   TDateTime Time, const std::string& CaptionText, int32_t CaptionSize,
                   TColor CaptionColor) {
    FLandMarks.AddLandMark(Lat, Long, Altitude, Identifier, Time, CaptionText, CaptionSize,
                           CaptionColor);
  }
  void AddLandMark(double Lat, double Long, double Altitude, TLandMarkElement Element,
                   uint8_t ClassFlag, const std::string& Identifier, TDateTime Time, int32_t Tag,
                   TColor ColorFG, TColor ColorBG, int32_t Size, bool Transparent,
                   int32_t Direction, int32_t Length) {
    FLandMarks.AddLandMark(Lat, Long, Altitude, Element, ClassFlag, Identifier, Time, Tag,
                           ColorFG, ColorBG, Size, Transparent, Direction, Length);
  }
  int32_t RemoveLandMark(double Lat, double Long, int32_t ClassFlag, double Radius) {
    return FLandMarks.RemoveLandMark(Lat, Long, ClassFlag, Radius);
  }
  int32_t RemoveLandMark(const TRectDouble& Rect, int32_t ClassFlag) {
    return FLandMarks.RemoveLandMark(Rect, ClassFlag);
  }
  int32_t RemoveLandMark(double Lat, double Long, int32_t ClassFlag) {
    return FLandMarks.RemoveLandMark(Lat, Long, ClassFlag);
  }
  void RemoveLastLandMark() { FLandMarks.RemoveLastLandMark(); }
  void RemoveAllLandMarks(uint8_t ClassFlag) { FLandMarks.RemoveAllLandMarks(ClassFlag); }
  void RemoveAllLandMarks() { FLandMarks.RemoveAllLandMarks(); }
  int32_t FindLandMark(double Lat, double Long, int32_t ClassFlag) const {
    return FLandMarks.FindLandMark(Lat, Long, ClassFlag);
  }
  void SetHighLightProperties(TColor ColorFG, TColor ColorBG, bool Transparent) {
    FLandMarks.SetHighLightProperties(ColorFG, ColorBG, Transparent);
  }
  const TLandMark& LandMark(int32_t Index) const { return FLandMarks.LandMark(Index); }

  // ---- output (KVL_geomap_output.h) ----

  // The printer of PrintIt and CopyToOpenPrinter, owned by the application; none at first.
  TPrinter* Printer() const { return FOutput.Printer(); }
  void SetPrinter(TPrinter* Value) { FOutput.SetPrinter(Value); }
  void CopyToClipboard() const { FOutput.CopyToClipboard(TImageSize{width(), height()}); }
  void CopyEntireMapToClipboard() { FOutput.CopyEntireMapToClipboard(RenderEvents()); }
  void PrintIt(double ScaleF) { FOutput.PrintIt(FView, ScaleF, RenderEvents()); }
  void CopyToOpenPrinter(int32_t& x, int32_t& y, double ScaleF) {
    FOutput.CopyToOpenPrinter(FView, x, y, ScaleF, RenderEvents());
  }
  void CopyToOpenPrinter(const TRect& MapWindow, int32_t Scale, int32_t PosHoriz, int32_t PosVert) {
    FOutput.CopyToOpenPrinter(MapWindow, Scale, PosHoriz, PosVert, RenderEvents());
  }
  void CopyToOpenPrinter(const TPoint& TopLeft, int32_t Scale, int32_t PosHoriz, int32_t PosVert,
                         int32_t Width, int32_t Height) {
    FOutput.CopyToOpenPrinter(TopLeft, Scale, PosHoriz, PosVert, Width, Height, RenderEvents());
  }
  void CalcExtentsOfPrint(const TRect& MapWindow, int32_t Scale, int32_t& Width,
                          int32_t& Height) const {
    TMapOutput::CalcExtentsOfPrint(MapWindow, Scale, Width, Height);
  }
  void CopyToBMP(TBitmap& DestBmp, const TPoint& TopLeft, double MagFact, int32_t PosHoriz,
                 int32_t PosVert, int32_t Width, int32_t Height) {
    FOutput.CopyToBMP(DestBmp, TopLeft, MagFact, PosHoriz, PosVert, Width, Height, RenderEvents());
  }

  // ---- events ----

  TOnRubberBandActionEvent OnBeginRubberBand;
  TOnRubberBandActionEvent OnContinueRubberBand;
  TOnRubberBandActionEvent OnEndRubberBand;
  TProgressEvent OnDataLoading;
  TRenderEvent OnDataRendered;
  TRenderEvent OnBeforeRenderData;
  TDrawLandMarkEvent OnDrawLandmark;
  TMapImgRequestEvent OnMapImageRequest;
  TLandMarkActionEvent OnLandMarkAction;
  TZoomPanEvent OnZoomPan;
  // Raised by the mouse handlers: on a press and a move after the control's own work, on a release
  // before it.
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  // Qt's mouse events, as the left, right and middle buttons give them, go to the controller.
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  // A control that is hidden abandons the mouse box it waits for.
  void hideEvent(QHideEvent* Event) override;
  // A control shown again draws what changed while it was hidden.
  void showEvent(QShowEvent* Event) override;

 private:
  // OnDataLoading for the image room.
  TImageProgress LoadingProgress();
  // After a new picture: a stale cache, the view from the image's top-left pixel.
  void ShowNewImage();
  // Loads a map image through OnMapImageRequest without repainting; false when there is no file.
  bool LoadMapImage(const std::string& Name);
  // Loads the map image a calibration block names, before the model step runs.
  TCalImageLoader CalibrationImageLoader();
  // After a calibration was read with its map image: the repaint.
  TCalFileResult TakeReadCalibration(TCalFileResult Result);

  // The render events with the control as their sender.
  TRenderEvents RenderEvents() {
    return {this, &OnBeforeRenderData, &OnDataRendered, &OnDrawLandmark};
  }

  // The control's size as the viewport reads it: the widget's geometry is its one home.
  class TWidgetExtent final : public TControlExtent {
   public:
    explicit TWidgetExtent(const QWidget& Widget) : FWidget(Widget) {}
    TImageSize ControlSize() const override { return {FWidget.width(), FWidget.height()}; }

   private:
    const QWidget& FWidget;
  };

  // The control's name as its rooms' messages read it: the object name is its one home.
  class TObjectName final : public TNameSource {
   public:
    explicit TObjectName(const QObject& Object) : FObject(Object) {}
    std::string Name() const override { return FObject.objectName().toStdString(); }

   private:
    const QObject& FObject;
  };

  // The name, the image and the widget's extent come first: the other rooms read them.
  TObjectName FObjectName{*this};
  TMapImage FImage{FObjectName};
  TWidgetExtent FExtent{*this};
  TGeoCalibration FCalib{FImage};
  TMapViewport FView{FImage, FExtent};
  TLandMarkStore FLandMarks;
  TMapRenderer FRenderer{FImage, FCalib, FView, FLandMarks, FObjectName};
  TMapOutput FOutput{FImage, FRenderer, FObjectName};
  std::unique_ptr<TBitmap> FFrontBmp;  // what the screen shows, 15 bits per pixel; paintEvent only
                                       // copies it
  // Draws its feedback on the front buffer.
  TMapMouseController FMouse;
  bool FSuppressPaint = false;
  std::string FCalDatName;
};
