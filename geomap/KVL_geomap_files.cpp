// The map control's files: the map image, calibration files and landmark files. The rooms read
// and write; the control names the files, loads the image a calibration names and repaints.
#include <QFileInfo>
#include <algorithm>

#include "KVL_geomap.h"
#include "KVL_geomap_images_blank.h"
#include "KVL_stringl.h"

TImageProgress TGeoMap::LoadingProgress() {
  return [this](TProgressStage Stage, uint8_t PercentDone) {
    if (OnDataLoading) OnDataLoading(this, Stage, PercentDone, false, TRect{}, "");
  };
}

void TGeoMap::ShowNewImage() {
  FRenderer.InvalidateCache();
  FView.SetTopLeft(TPoint{0, 0});
}

bool TGeoMap::LoadMapImage(const std::string& Name) {
  std::string file = Name;
  if (OnMapImageRequest) OnMapImageRequest(this, file);
  FRenderer.InvalidateCache();
  if (!FImage.Load(Name, file, LoadingProgress())) return false;
  FView.SetTopLeft(TPoint{0, 0});
  return true;
}

void TGeoMap::SetMapImgFile(const std::string& Name) {
  LoadMapImage(Name);
  Paint();
}

void TGeoMap::SetMapBitmap(const TBitmap& Picture) {
  FImage.Assign(Picture);
  ShowNewImage();
  Paint();
}

void TGeoMap::SaveMap(const std::string& FileName, const std::string& DataID) {
  const std::string directory = DirectoryPart(FileName);
  const std::string imageName = StripExtension(FileNamePart(FileName)) + ".jpg";
  FImage.SaveJpeg(directory + imageName, LoadingProgress());
  ::SaveCalDataAsXML(FCalib, StripExtension(FileName) + ".xml", DataID, imageName);
  FImage.SetFileName(imageName);
}

void TGeoMap::ResizeMap(int32_t LongerEdgeLength) {
  const int32_t longer = std::max(MapImgWidth(), MapImgHeight());
  // Without an image the factor does not matter: the resampling refuses.
  ResizeMap(longer > 0 ? double(LongerEdgeLength) / longer : 0.0);
}

void TGeoMap::ResizeMap(double Magnification) {
  FImage.Resample(Magnification, AntiAlias());
  FCalib.ScalePixelPositions(Magnification);
  ShowNewImage();
  FCalib.RecalcCalibration();  // repaints
}

void TGeoMap::CreateAndLoadEmptyMap(const std::string& FName, double LatLow, double LongLow,
                                    double LatHigh, double LongHigh, double dLat, double dLong,
                                    int32_t Wid, int32_t Hgt, TOnDrawMapDataEvent OnDrawMapData) {
  const TBlankMapBox box = OrderedBlankMapBox(
      TBlankMapBox{LatLow, LongLow, LatHigh, LongHigh, dLat, dLong, Wid, Hgt});
  const std::string stem = StripExtension(FName);
  WriteBlankMap(FImage, box, stem + ".bmp", stem + ".xml", [&](TCanvas& Canvas) {
    if (OnDrawMapData) {
      OnDrawMapData(this, Canvas, box.LatLow, box.LongLow, box.LatHigh, box.LongHigh, box.Wid,
                    box.Hgt);
    }
  });
  ClearCalibData();
  LoadCalDataFromXML(stem + ".xml", kBlankMapDataID);
}

void TGeoMap::SetCalibDataFile(const std::string& F) {
  if (QFileInfo(QString::fromStdString(F)).isFile()) {
    FCalDatName = F;
    LoadCalDataFromXML(F, "");
  } else {
    FImage.Forget();
  }
  Paint();
}

TCalImageLoader TGeoMap::CalibrationImageLoader() {
  return [this](const std::string& MapFName) { LoadMapImage(MapFName); };
}

TCalFileResult TGeoMap::TakeReadCalibration(TCalFileResult Result) {
  if (Result && !Result.MapFName.empty()) Paint();
  return Result;
}

TCalFileResult TGeoMap::ReadCalDataFromOpenXMLFile(TTextFile& File, const std::string& DataID) {
  return TakeReadCalibration(
      ::ReadCalDataFromOpenXMLFile(FCalib, File, DataID, CalibrationImageLoader()));
}

TCalFileResult TGeoMap::LoadCalDataFromXML(const std::string& FName, const std::string& DataID) {
  return TakeReadCalibration(
      ::LoadCalDataFromXML(FCalib, FName, DataID, CalibrationImageLoader()));
}

TCalFileResult TGeoMap::LoadCalDataFromXML(TMemoryStream& InStream, const std::string& DataID) {
  return TakeReadCalibration(
      ::LoadCalDataFromXML(FCalib, InStream, DataID, CalibrationImageLoader()));
}

TLandMarkReadResult TGeoMap::LoadLandMarks(const std::string& FName, const std::string& DataID) {
  const TLandMarkReadResult result = ::LoadLandMarks(FLandMarks, FName, DataID);
  if (result || QFileInfo(QString::fromStdString(FName)).isReadable()) Paint();
  return result;
}
