#pragma once

#include <algorithm>

namespace eng::gl {

// Places rectangles on square texture pages in rows: left to right along a row, a new
// row below the row's tallest, a new page once a rectangle no longer fits below. `gap`
// pixels are left after each rectangle and below each row.
class ShelfPacker {
 public:
  struct Spot {
    int x = 0;
    int y = 0;
    bool newPage = false;  // the rectangle opens a page (the very first one too)
  };

  ShelfPacker(int pageSize, int gap) : pageSize_(pageSize), gap_(gap) {}

  // The rectangle must fit a page with its gap.
  Spot Place(int w, int h) {
    if (x_ + w + gap_ > pageSize_) {
      x_ = 0;
      y_ += rowHeight_ + gap_;
      rowHeight_ = 0;
    }
    Spot spot;
    if (!started_ || y_ + h + gap_ > pageSize_) {
      x_ = y_ = rowHeight_ = 0;
      started_ = true;
      spot.newPage = true;
    }
    spot.x = x_;
    spot.y = y_;
    x_ += w + gap_;
    rowHeight_ = std::max(rowHeight_, h);
    return spot;
  }

 private:
  int pageSize_;
  int gap_;
  int x_ = 0, y_ = 0, rowHeight_ = 0;
  bool started_ = false;
};

}  // namespace eng::gl
