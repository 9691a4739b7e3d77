#include "engine/input/OverlayHitTest.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

namespace {

void CollectCanvases(Transform& t, Canvas::RenderMode mode, std::vector<Canvas*>& out) {
  GameObject& obj = t.gameObject();
  if (!obj.activeInHierarchy()) return;
  Canvas* c = obj.GetComponent<Canvas>();
  if (c && c->enabled()) {
    if (c->renderMode == mode) out.push_back(c);
    return;
  }
  for (Transform* child : t.children()) CollectCanvases(*child, mode, out);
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
  std::vector<Canvas*> out;
  for (Transform* root : scene.RootTransforms())
    CollectCanvases(*root, Canvas::RenderMode::ScreenSpaceOverlay, out);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

std::vector<Canvas*> WorldCanvases(Scene& scene) {
  std::vector<Canvas*> out;
  for (Transform* root : scene.RootTransforms())
    CollectCanvases(*root, Canvas::RenderMode::WorldSpace, out);
  return out;
}

OverlayHit ControlAt(Scene& scene, Vec2 point) {
  Hit hit;
  for (Canvas* c : ScreenCanvasesInDrawOrder(scene)) Walk(c->transform(), {}, point, hit);
  if (!hit.element) return {};
  for (const Transform* t = &hit.element->transform(); t; t = t->parent()) {
    Selectable* s = t->gameObject().GetComponent<Selectable>();
    if (s && s->enabled()) return {s, hit.interactable && s->interactable};
  }
  return {};
}

}  // namespace eng
