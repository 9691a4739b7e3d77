/*
 * Works out how strongly canvas groups fade an object by multiplying alphas from it up through its
 * parents.
 */
#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

namespace eng {

void CanvasGroup::Visit(FieldVisitor& v) {
  v.Field("alpha", alpha);
  v.Field("interactable", interactable);
  v.Field("blocksRaycasts", blocksRaycasts);
  v.Field("ignoreParentGroups", ignoreParentGroups);
}

float CanvasGroup::AlphaAt(const GameObject& obj) {
  float a = 1;
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    std::vector<CanvasGroup*> groups;
    t->gameObject().GetComponents(groups);
    // Only noted here, so other enabled groups on the same object still count before the walk
    // ends. Groups of 0.5 and 0.5 give 0.25; a disabled one neither fades nor stops it.
    bool stop = false;
    for (const CanvasGroup* g : groups) {
      if (!g->enabled()) continue;
      a *= g->alpha;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return a;
}

float CanvasGroup::effectiveAlpha() const {
  if (ignoreParentGroups || !transform().parent()) return alpha;
  return alpha * AlphaAt(transform().parent()->gameObject());
}

ENG_REGISTER_COMPONENT(CanvasGroup)

}  // namespace eng
