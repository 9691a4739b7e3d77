/*
 * Keeps the elements of an overlay canvas on their anchors as the screen size or bottom inset
 * changes. Awake registers the canvas and lays it out once; LateUpdate asks again each frame, and
 * LayOut returns early unless something changed. Otherwise it hands each RectTransform below the
 * canvas the growth of the space it sits in.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace eng {

void Canvas::Visit(FieldVisitor& v) {
  v.Field("renderMode", renderMode);
  v.Field("sortingOrder", sortingOrder);
}

namespace {

Vec2 ReferenceSize() {
  return {static_cast<float>(Screen::kDefaultWidth), static_cast<float>(Screen::kDefaultHeight)};
}

struct ParentRect {
  Vec2 growth;
  Vec2 pivot;
  Vec2 offset{0, 0};
};

// An element grows with the nearest rectangle above it; one with none above it
// inside the canvas grows with the overlay space above the bottom inset, whose
// origin is its bottom-left.
ParentRect ParentOf(const RectTransform& element, const GameObject& canvas,
                    const Vec2& screenGrowth, float bottomInset) {
  // The walk stops at the canvas, so a RectTransform on the canvas itself is never taken as a
  // parent.
  for (const Transform* t = element.transform().parent(); t && &t->gameObject() != &canvas;
       t = t->parent())
    if (const auto* r = t->gameObject().GetComponent<RectTransform>())
      return {r->growth(), r->pivot};
  return {screenGrowth, {0, 0}, {0, bottomInset}};
}

}  // namespace

void Canvas::Awake() {
  scene().System<CanvasRegistry>().Add(this);
  // Starting from the reference size makes LayOut leave the elements as loaded when the screen has
  // that size and no inset.
  laidOutFor_ = ReferenceSize();
  LayOut();
}

void Canvas::LateUpdate() {
  LayOut();
}

void Canvas::LayOut() {
  if (renderMode != RenderMode::ScreenSpaceOverlay) return;
  const Vec2 size{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  const float inset = Screen::bottomInset();
  if (size == laidOutFor_ && inset == laidOutInset_) return;
  laidOutFor_ = size;
  laidOutInset_ = inset;
  // With a reference of 800x600, a 1000x700 screen and an inset of 50, growth is {200, 50}.
  const Vec2 growth = size - ReferenceSize() - Vec2{0, inset};
  for (RectTransform* r : gameObject().GetComponentsInChildren<RectTransform>(true))
    if (&r->gameObject() != &gameObject()) {
      // Reads the parent's growth as it stands, so parents must come before their children in the
      // list.
      const ParentRect parent = ParentOf(*r, gameObject(), growth, inset);
      r->ApplyAnchors(parent.growth, parent.pivot, parent.offset);
    }
}

void Canvas::OnDestroy() {
  // The registry may already be gone here, so it is looked up with a null check.
  if (auto* registry = scene().FindSystem<CanvasRegistry>()) registry->Remove(this);
}

ENG_REGISTER_COMPONENT(Canvas)

}  // namespace eng
