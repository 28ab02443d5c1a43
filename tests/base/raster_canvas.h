// A small pixel grid implementing TCanvas for frame-drawing tests: pen colour, current position
// and one-pixel lines whose end point is left out. Every other drawing operation fails the test,
// since frame drawing must not use it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "strict_canvas.h"

class TRasterCanvas : public TStrictCanvas {
 public:
  static constexpr TColor kUntouched = 0xFF000000;  // no colour of 0x00BBGGRR has this bit

  TRasterCanvas(int32_t Width, int32_t Height)
      : TStrictCanvas(Width, Height),
        FWidth(Width),
        FHeight(Height),
        FPixels(static_cast<size_t>(Width * Height), kUntouched) {}

  TColor PenColor() const override { return FPenColor; }
  void SetPenColor(TColor Color) override { FPenColor = Color; }
  int32_t PenWidth() const override { return FPenWidth; }
  void SetPenWidth(int32_t Width) override { FPenWidth = Width; }
  TPenStyle PenStyle() const override { return FPenStyle; }
  void SetPenStyle(TPenStyle Style) override { FPenStyle = Style; }
  TPenMode PenMode() const override { return FPenMode; }
  void SetPenMode(TPenMode Mode) override { FPenMode = Mode; }

  TPoint PenPos() const override { return FPenPos; }
  void MoveTo(int32_t X, int32_t Y) override { FPenPos = {X, Y}; }

  // Bresenham from the current position up to, not including, (X, Y).
  void LineTo(int32_t X, int32_t Y) override {
    int32_t x = FPenPos.X;
    int32_t y = FPenPos.Y;
    const int32_t dx = std::abs(X - x);
    const int32_t dy = -std::abs(Y - y);
    const int32_t sx = x < X ? 1 : -1;
    const int32_t sy = y < Y ? 1 : -1;
    int32_t error = dx + dy;
    while (x != X || y != Y) {
      SetPixel(x, y, FPenColor);
      const int32_t twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x += sx;
      }
      if (twice <= dx) {
        error += dx;
        y += sy;
      }
    }
    FPenPos = {X, Y};
  }

  TColor Pixel(int32_t X, int32_t Y) const override {
    return Inside(X, Y) ? FPixels[Index(X, Y)] : kUntouched;
  }
  void SetPixel(int32_t X, int32_t Y, TColor Color) override {
    if (Inside(X, Y)) FPixels[Index(X, Y)] = Color;
  }


 private:
  bool Inside(int32_t X, int32_t Y) const { return X >= 0 && Y >= 0 && X < FWidth && Y < FHeight; }
  size_t Index(int32_t X, int32_t Y) const { return static_cast<size_t>(Y * FWidth + X); }

  int32_t FWidth;
  int32_t FHeight;
  std::vector<TColor> FPixels;
  TColor FPenColor = 0;
  int32_t FPenWidth = 1;
  TPenStyle FPenStyle = psSolid;
  TPenMode FPenMode = pmCopy;
  TPoint FPenPos;
};
