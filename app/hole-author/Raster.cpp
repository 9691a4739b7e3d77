/*
 * Draws into a byte buffer of three channels per pixel, row by row from the top left, and writes
 * it out as PNG. Boxes, outlines and text are all built from Fill, and pixels are set through Put,
 * which does the bounds check.
 */
#include "app/hole-author/Raster.h"

#include <algorithm>
#include <cstdlib>

// The writer's functions stay private to this file, so no other part of the
// program that writes pictures can clash with them.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_easy_font.h>
#include <stb_image_write.h>

namespace {
constexpr int kFontHeight = 7;
// One vertex of the font's quads: x, y, z and a colour.
struct FontVertex {
  float x, y, z;
  unsigned char color[4];
};
}  // namespace

// Sizes below 1 are raised to 1, which keeps the clamp ranges in Fill valid.
Raster::Raster(int width, int height, Rgb background)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
  Fill(0, 0, width_ - 1, height_ - 1, background);
}

void Raster::Put(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // In a picture 100 wide, the pixel (5, 2) starts at byte (2 * 100 + 5) * 3 = 615.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3;
  pixels_[i] = c.r;
  pixels_[i + 1] = c.g;
  pixels_[i + 2] = c.b;
}

void Raster::Fill(int x0, int y0, int x1, int y1, Rgb c) {
  const int xa = std::clamp(std::min(x0, x1), 0, width_ - 1);
  const int xb = std::clamp(std::max(x0, x1), 0, width_ - 1);
  const int ya = std::clamp(std::min(y0, y1), 0, height_ - 1);
  const int yb = std::clamp(std::max(y0, y1), 0, height_ - 1);
  // Clamping alone would pull a box that lies wholly outside onto the border: x from 120 to 130 at
  // width 100 becomes 99 to 99 and would paint a column.
  if (std::max(x0, x1) < 0 || std::min(x0, x1) >= width_ || std::max(y0, y1) < 0 ||
      std::min(y0, y1) >= height_)
    return;
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) Put(x, y, c);
}

void Raster::Outline(int x0, int y0, int x1, int y1, Rgb c, int thickness) {
  const int xa = std::min(x0, x1), xb = std::max(x0, x1);
  const int ya = std::min(y0, y1), yb = std::max(y0, y1);
  // Extra thickness grows outwards: with 3, a box from 10 to 20 covers 8 to 22.
  for (int t = 0; t < thickness; ++t) {
    Fill(xa - t, ya - t, xb + t, ya - t, c);
    Fill(xa - t, yb + t, xb + t, yb + t, c);
    Fill(xa - t, ya - t, xa - t, yb + t, c);
    Fill(xb + t, ya - t, xb + t, yb + t, c);
  }
}

void Raster::Line(int x0, int y0, int x1, int y1, Rgb c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // Bresenham's line in integers, both ends included: (0,0) to (4,2) visits (1,1), (2,1) and (3,2)
  // on the way.
  int err = dx + dy;
  while (true) {
    Put(x0, y0, c);
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Raster::Text(int x, int y, const std::string& text, Rgb c, int scale) {
  std::string copy = text;
  // Room for 64 vertices per character, plus 64 so that empty text still has a buffer.
  std::vector<FontVertex> quads(copy.size() * 64 + 64);
  const int n = stb_easy_font_print(0, 0, copy.data(), nullptr, quads.data(),
                                    static_cast<int>(quads.size() * sizeof(FontVertex)));
  for (int q = 0; q < n; ++q) {
    const FontVertex* v = &quads[static_cast<size_t>(q) * 4];
    float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (int k = 1; k < 4; ++k) {
      minX = std::min(minX, v[k].x);
      maxX = std::max(maxX, v[k].x);
      minY = std::min(minY, v[k].y);
      maxY = std::max(maxY, v[k].y);
    }
    // Fill includes its far corner, hence the -1: a dot from 0 to 1 at scale 2 covers pixels 0 and
    // 1.
    Fill(x + static_cast<int>(minX * static_cast<float>(scale)),
         y + static_cast<int>(minY * static_cast<float>(scale)),
         x + static_cast<int>(maxX * static_cast<float>(scale)) - 1,
         y + static_cast<int>(maxY * static_cast<float>(scale)) - 1, c);
  }
}

int Raster::TextWidth(const std::string& text, int scale) {
  std::string copy = text;
  return stb_easy_font_width(copy.data()) * scale;
}

int Raster::TextHeight(int scale) {
  return kFontHeight * scale;
}

bool Raster::SavePng(const std::filesystem::path& file, std::string& error) const {
  // Written beside the target and renamed over it, so a failed write leaves no torn picture.
  const std::filesystem::path tmp = file.string() + ".tmp";
  if (!stbi_write_png(tmp.string().c_str(), width_, height_, 3, pixels_.data(), width_ * 3)) {
    error = file.string() + ": the picture cannot be written";
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // Removes the temporary file after a failed rename, so that no stray copy stays beside the
    // target.
    std::filesystem::remove(tmp, ec);
    error = file.string() + ": the picture cannot be written";
    return false;
  }
  return true;
}
