/*
 * Holds the switched-on set-ups and scans them for the live one on each request.
 */
#include "engine/camera/VirtualCameraRegistry.h"

#include "engine/camera/VirtualCamera.h"

namespace eng {

uint64_t VirtualCameraRegistry::Add(VirtualCamera* camera) {
  cameras_.Add(camera);
  // Numbers are not reused, so a set-up switched off and on again moves ahead of its equals.
  return nextOrder_++;
}

void VirtualCameraRegistry::Remove(VirtualCamera* camera) {
  cameras_.Remove(camera);
}

VirtualCamera* VirtualCameraRegistry::Live() const {
  VirtualCamera* best = nullptr;
  for (const Ref<VirtualCamera>& ref : cameras_) {
    VirtualCamera* c = ref.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    // With priority/order pairs 10/3, 10/5 and 5/9, the second wins.
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activationOrder() > best->activationOrder()))
      best = c;
  }
  return best;
}

void VirtualCameraRegistry::OnSceneCleared() {
  cameras_.DropDestroyed();
}

}  // namespace eng
