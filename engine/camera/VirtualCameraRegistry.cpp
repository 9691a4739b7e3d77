#include "engine/camera/VirtualCameraRegistry.h"

#include <algorithm>

#include "engine/camera/VirtualCamera.h"

namespace eng {

uint64_t VirtualCameraRegistry::Add(VirtualCamera* camera) {
  Remove(camera);
  cameras_.emplace_back(camera);
  return nextOrder_++;
}

void VirtualCameraRegistry::Remove(VirtualCamera* camera) {
  std::erase_if(cameras_, [camera](const Ref<VirtualCamera>& c) { return !c || c == camera; });
}

VirtualCamera* VirtualCameraRegistry::Live() const {
  VirtualCamera* best = nullptr;
  for (const Ref<VirtualCamera>& ref : cameras_) {
    VirtualCamera* c = ref.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activationOrder() > best->activationOrder()))
      best = c;
  }
  return best;
}

void VirtualCameraRegistry::OnSceneCleared() {
  std::erase_if(cameras_, [](const Ref<VirtualCamera>& c) { return !c; });
}

}  // namespace eng
