// A TCanvas for tests of drawing code: its getters answer with the defaults, and every operation
// that changes the canvas fails the test unless the test's canvas overrides it. A test so states
// exactly which operations the code under test may use.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVL_canvas.h"

class TStrictCanvas : public TCanvas {
 public:
  TStrictCanvas(int32_t Width, int32_t Height) : FWidth(Width), FHeight(Height) {}

  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }

  TColor PenColor() const override { return 0; }
  void SetPenColor(TColor) override { Unexpected("SetPenColor"); }
  int32_t PenWidth() const override { return 1; }
  void SetPenWidth(int32_t) override { Unexpected("SetPenWidth"); }
  TPenStyle PenStyle() const override { return psSolid; }
  void SetPenStyle(TPenStyle) override { Unexpected("SetPenStyle"); }
  TPenMode PenMode() const override { return pmCopy; }
  void SetPenMode(TPenMode) override { Unexpected("SetPenMode"); }
  TColor BrushColor() const override { return 0; }
  void SetBrushColor(TColor) override { Unexpected("SetBrushColor"); }
  TBrushStyle BrushStyle() const override { return bsSolid; }
  void SetBrushStyle(TBrushStyle) override { Unexpected("SetBrushStyle"); }
  std::string FontName() const override { return {}; }
  void SetFontName(const std::string&) override { Unexpected("SetFontName"); }
  int32_t FontSize() const override { return 0; }
  void SetFontSize(int32_t) override { Unexpected("SetFontSize"); }
  uint8_t FontStyles() const override { return 0; }
  void SetFontStyles(uint8_t) override { Unexpected("SetFontStyles"); }
  TColor FontColor() const override { return 0; }
  void SetFontColor(TColor) override { Unexpected("SetFontColor"); }
  double FontAngle() const override { return 0.0; }
  void SetFontAngle(double) override { Unexpected("SetFontAngle"); }

  TPoint PenPos() const override { return {}; }
  void MoveTo(int32_t, int32_t) override { Unexpected("MoveTo"); }
  void LineTo(int32_t, int32_t) override { Unexpected("LineTo"); }
  void Rectangle(int32_t, int32_t, int32_t, int32_t) override { Unexpected("Rectangle"); }
  void FillRect(int32_t, int32_t, int32_t, int32_t) override { Unexpected("FillRect"); }
  void Ellipse(int32_t, int32_t, int32_t, int32_t) override { Unexpected("Ellipse"); }
  void Polygon(const std::vector<TPoint>&) override { Unexpected("Polygon"); }
  TColor Pixel(int32_t, int32_t) const override { return 0; }
  void SetPixel(int32_t, int32_t, TColor) override { Unexpected("SetPixel"); }
  void TextOut(int32_t, int32_t, const std::string&) override { Unexpected("TextOut"); }
  int32_t TextWidth(const std::string&) const override { return 0; }
  int32_t TextHeight(const std::string&) const override { return 0; }
  void CopyRect(int32_t, int32_t, int32_t, int32_t, const TCanvas&, int32_t, int32_t) override {
    Unexpected("CopyRect");
  }
  void StretchRect(int32_t, int32_t, int32_t, int32_t, const TCanvas&, int32_t, int32_t, int32_t,
                   int32_t, TStretchMode) override {
    Unexpected("StretchRect");
  }

 private:
  static void Unexpected(const char* Operation) {
    ADD_FAILURE() << "the code under test used " << Operation << ", which it must not use";
  }

  int32_t FWidth;
  int32_t FHeight;
};
