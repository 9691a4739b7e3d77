#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A small RGB picture for the simulator's view: filled and outlined boxes, lines,
// and labels in a built-in bitmap font, saved as PNG.
class Raster {
 public:
  struct Rgb {
    uint8_t r, g, b;
  };

  Raster(int width, int height, Rgb background);

  int width() const { return width_; }
  int height() const { return height_; }

  // Corners in pixels, in any order; clipped to the picture.
  void Fill(int x0, int y0, int x1, int y1, Rgb c);
  void Outline(int x0, int y0, int x1, int y1, Rgb c, int thickness = 1);
  void Line(int x0, int y0, int x1, int y1, Rgb c);
  // Text with its top left at (x, y); `scale` pixels a font dot.
  void Text(int x, int y, const std::string& text, Rgb c, int scale = 2);
  static int TextWidth(const std::string& text, int scale = 2);
  static int TextHeight(int scale = 2);

  // False with the reason when the file cannot be written.
  bool SavePng(const std::filesystem::path& file, std::string& error) const;

 private:
  void Put(int x, int y, Rgb c);

  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};
