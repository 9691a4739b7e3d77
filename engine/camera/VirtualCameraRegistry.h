#pragma once

#include <cstdint>

#include "engine/core/RefList.h"
#include "engine/core/Scene.h"

namespace eng {

class VirtualCamera;

// The switched-on camera set-ups of a scene, so the brain finds the live one
// without walking the hierarchy every frame.
class VirtualCameraRegistry : public SceneSystem {
 public:
  explicit VirtualCameraRegistry(Scene&) {}

  // Returns the set-up's activation order.
  uint64_t Add(VirtualCamera* camera);
  void Remove(VirtualCamera* camera);
  // The highest priority; on a tie the one switched on last. Null when none is on.
  VirtualCamera* Live() const;

  void OnSceneCleared() override;

 private:
  RefList<VirtualCamera> cameras_;
  uint64_t nextOrder_ = 1;
};

}  // namespace eng
