#pragma once

#include <array>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Collider;
class Material;
class Renderer;
}  // namespace eng

// The stage's real ground: the plane obstacles stand on away from the hole, widened
// as the hole levels up, and the two colliders the hole switches obstacles off.
class GroundControl : public eng::Component {
 public:
  // The ground texture repeats this often along the course at the authored width.
  static constexpr float kGroundTileLength = 750;

  const char* TypeName() const override { return "GroundControl"; }
  void Visit(eng::FieldVisitor& v) override;
  void Awake() override;

  // Widens the ground to `scale` times its authored width, keeping the texture's
  // squares square; returns the factor applied.
  float GenerateMap(float scale);
  // The real ground colliders: the course's and the end floor's (either may be
  // missing from a stage).
  const std::array<eng::Ref<eng::Collider>, 2>& GetColliders() const { return groundCollider; }
  // World size of the ground plane's render bounds.
  eng::Vec3 GetGroundSize() const;

  eng::Ref<eng::GameObject> groundObject;
  std::array<eng::Ref<eng::Collider>, 2> groundCollider;
  std::shared_ptr<eng::Material> groundMaterial;
  eng::Ref<eng::Renderer> groundRenderer;
  eng::Vec3 startGroundScale{1, 1, 1};
  eng::Vec2 startGroundTile{1, kGroundTileLength};
};
