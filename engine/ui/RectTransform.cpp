/*
 * Answers where an overlay element lies and how large it is, and refits it when its parent grows.
 * ApplyAnchors writes its result straight into the local position and sizeDelta and remembers what
 * it added; the corner, size and hit queries keep no state and work from sizeDelta, the pivot and
 * the transform, so they see the refitted rectangle at once.
 */
#include "engine/ui/RectTransform.h"

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

namespace eng {

void RectTransform::Visit(FieldVisitor& v) {
  v.Field("sizeDelta", sizeDelta);
  v.Field("pivot", pivot);
  v.Field("anchorMin", anchorMin);
  v.Field("anchorMax", anchorMax);
}

void RectTransform::ApplyAnchors(const Vec2& parentGrowth, const Vec2& parentPivot,
                                 const Vec2& parentOffset) {
  // Both stay zero for an element without anchors, so a call made after its anchors were cleared
  // takes back what earlier calls added.
  Vec2 shift{0, 0}, grow{0, 0};
  if (anchored()) {
    const Vec2 span = anchorMax - anchorMin;
    grow = span * parentGrowth;
    // The local position is measured from the parent's pivot, which itself moves
    // by its pivot's share of the parent's growth.
    shift = (anchorMin + span * pivot - parentPivot) * parentGrowth + parentOffset;
  }
  // Only the change since the last call is applied, so equal arguments move nothing twice. With
  // anchors at (0, 1), a parent pivot of (0.5, 0.5) and growth (0, 480), shift is (0, 240) and the
  // size stays.
  const Vec2 move = shift - appliedShift_;
  if (move != Vec2(0, 0)) {
    const Vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x + move.x, p.y + move.y, p.z});
  }
  sizeDelta += grow - appliedGrowth_;
  appliedShift_ = shift;
  appliedGrowth_ = grow;
}

Vec2 RectTransform::anchoredPosition() const {
  const Vec3& p = transform().localPosition();
  return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(const Vec2& p) {
  transform().SetLocalPosition({p.x, p.y, transform().localPosition().z});
}

RectTransform::Rect RectTransform::rect() const {
  return {-pivot * sizeDelta, sizeDelta};
}

Vec2 RectTransform::worldSize() const {
  const Vec3 s = transform().lossyScale();
  return {sizeDelta.x * s.x, sizeDelta.y * s.y};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = rect();
  const Vec2 lo = r.min, hi = r.max();
  const Transform& t = transform();
  return {t.TransformPoint({lo.x, lo.y, 0}), t.TransformPoint({lo.x, hi.y, 0}),
          t.TransformPoint({hi.x, hi.y, 0}), t.TransformPoint({hi.x, lo.y, 0})};
}

bool RectTransform::ContainsScreenPoint(const Vec2& screenPoint) const {
  const Vec3 local =
      transform().InverseTransformPoint({screenPoint.x, screenPoint.y, transform().position().z});
  return rect().Contains({local.x, local.y});
}

Vec2 RectTransform::WorldToScreenPoint(const Camera* camera, const Vec3& worldPoint) {
  if (!camera) return {worldPoint.x, worldPoint.y};
  const Vec3 s = camera->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

ENG_REGISTER_COMPONENT(RectTransform)

}  // namespace eng
