#pragma once

#include <array>

#include "engine/core/Component.h"

namespace eng {

class Camera;

// A rectangle of the overlay. Overlay elements live in screen pixels: an element's
// world position is its pivot's place on the screen, x to the right and y up from
// the bottom-left corner. The anchored position is the local position within the
// parent; the rectangle spans `sizeDelta` around the pivot and turns and scales
// with the transform.
//
// Positions and sizes are authored for the reference layout (Screen's default
// size). On an overlay space of another shape the element keeps its place relative
// to its anchors: anchors at (0, 1) hold it to the top-left corner, (0.5, 0.5) to
// the centre; anchors apart stretch it, so (0, 0)-(1, 1) covers its parent. An
// element left at the default anchors (0, 0)-(0, 0) is not anchored: it keeps its
// authored place relative to its parent.
class RectTransform : public Component {
 public:
  struct Rect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};
    Vec2 max() const { return min + size; }
    bool Contains(const Vec2& p) const {
      return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
  };

  const char* TypeName() const override { return "RectTransform"; }
  void Visit(FieldVisitor& v) override;

  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};  // 0..1 within the rectangle; (0.5, 0.5) is its centre
  Vec2 anchorMin{0, 0};    // 0..1 within the parent, bottom-left to top-right
  Vec2 anchorMax{0, 0};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(const Vec2& p);
  void SetSize(const Vec2& size) { sizeDelta = size; }
  float width() const { return sizeDelta.x; }
  float height() const { return sizeDelta.y; }
  // The rectangle in the element's own space, relative to its pivot.
  Rect rect() const;
  // Width and height on the screen: size times the world scale.
  Vec2 worldSize() const;
  // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
  std::array<Vec3, 4> GetWorldCorners() const;
  bool ContainsScreenPoint(const Vec2& screenPoint) const;

  // Follows the parent's growth beyond the reference layout: moves the element
  // and stretches its size by what its anchors ask, undoing the previous call's
  // share, so the layout can be redone whenever the overlay space changes. A parent
  // whose space starts away from its own corner (the overlay above a banner) moves
  // its anchored elements by that offset too.
  void ApplyAnchors(const Vec2& parentGrowth, const Vec2& parentPivot,
                    const Vec2& parentOffset = {0, 0});
  bool anchored() const { return anchorMin != Vec2(0, 0) || anchorMax != Vec2(0, 0); }
  // How much this element has grown beyond its authored size.
  Vec2 growth() const { return appliedGrowth_; }

  // Where a point appears on the overlay: through camera for a world point, as
  // itself (x, y) when camera is null (it already is an overlay position).
  static Vec2 WorldToScreenPoint(const Camera* camera, const Vec3& worldPoint);

 private:
  Vec2 appliedShift_{0, 0};
  Vec2 appliedGrowth_{0, 0};
};

}  // namespace eng
