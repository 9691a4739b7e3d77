#include "engine/input/OverlayHitTest.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

namespace {

// Where a transform stands in a depth-first walk of the scene: its index among its
// siblings at every depth, from the root down. Comparing two of these orders them as
// the walk would meet them.
std::vector<size_t> WalkPlace(const Transform& t, const Scene& scene) {
  std::vector<size_t> place;
  for (const Transform* at = &t; at; at = at->parent()) {
    const auto& siblings = at->parent() ? at->parent()->children() : scene.RootTransforms();
    place.push_back(
        static_cast<size_t>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
  }
  std::reverse(place.begin(), place.end());
  return place;
}

// A canvas counts when its object is active, it is the object's first canvas and
// switched on, and no canvas switched on above it has taken its elements in.
bool IsOuterCanvas(const Canvas& c) {
  const GameObject& obj = c.gameObject();
  if (!obj.activeInHierarchy() || !c.enabled() || obj.GetComponent<Canvas>() != &c) return false;
  for (const Transform* t = obj.transform().parent(); t; t = t->parent()) {
    const Canvas* above = t->gameObject().GetComponent<Canvas>();
    if (above && above->enabled()) return false;
  }
  return true;
}

// The scene's outer canvases of one kind, in hierarchy order.
std::vector<Canvas*> OuterCanvases(Scene& scene, Canvas::RenderMode mode) {
  std::vector<std::pair<std::vector<size_t>, Canvas*>> found;
  for (Canvas* c : scene.System<CanvasRegistry>().Canvases())
    if (c->renderMode == mode && IsOuterCanvas(*c))
      found.emplace_back(WalkPlace(c->transform(), scene), c);
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Canvas*> out;
  out.reserve(found.size());
  for (const auto& entry : found) out.push_back(entry.second);
  return out;
}

struct GroupState {
  bool blocks = true;
  bool interactable = true;
};

GroupState Combine(GroupState parent, const GameObject& obj) {
  std::vector<CanvasGroup*> groups;
  obj.GetComponents(groups);
  for (const CanvasGroup* g : groups) {
    if (!g->enabled()) continue;
    if (g->ignoreParentGroups) parent = {};
    parent.blocks = parent.blocks && g->blocksRaycasts;
    parent.interactable = parent.interactable && g->interactable;
  }
  return parent;
}

struct Hit {
  const GameObject* element = nullptr;
  bool interactable = true;
};

bool TakesTaps(const GameObject& obj) {
  std::vector<Graphic*> graphics;
  obj.GetComponents(graphics);
  for (const Graphic* g : graphics)
    if (g->enabled() && g->raycastTarget) return true;
  const Selectable* s = obj.GetComponent<Selectable>();
  return s && s->enabled();
}

// Later elements in the walk are drawn over earlier ones, so the last hit wins.
void Walk(Transform& t, GroupState state, Vec2 point, Hit& hit) {
  GameObject& obj = t.gameObject();
  if (!obj.activeInHierarchy()) return;
  state = Combine(state, obj);
  if (state.blocks && TakesTaps(obj)) {
    const RectTransform* rect = obj.GetComponent<RectTransform>();
    if (rect && rect->ContainsScreenPoint(point)) hit = {&obj, state.interactable};
  }
  for (Transform* child : t.children()) Walk(*child, state, point, hit);
}

}  // namespace

std::vector<Canvas*> ScreenCanvasesInDrawOrder(Scene& scene) {
  std::vector<Canvas*> out = OuterCanvases(scene, Canvas::RenderMode::ScreenSpaceOverlay);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

std::vector<Canvas*> WorldCanvases(Scene& scene) {
  return OuterCanvases(scene, Canvas::RenderMode::WorldSpace);
}

OverlayHit ControlAt(Scene& scene, Vec2 point) {
  Hit hit;
  for (Canvas* c : ScreenCanvasesInDrawOrder(scene)) Walk(c->transform(), {}, point, hit);
  if (!hit.element) return {};
  for (const Transform* t = &hit.element->transform(); t; t = t->parent()) {
    Selectable* s = t->gameObject().GetComponent<Selectable>();
    if (s && s->enabled()) return {s, hit.interactable && s->interactable, true};
  }
  return {nullptr, false, true};
}

}  // namespace eng
