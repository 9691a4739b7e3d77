#pragma once

#include "engine/physics/Collider.h"

namespace eng {

// A box of `size`, centred on `center`, both in the object's local frame.
class BoxCollider : public CenteredCollider {
 public:
  const char* TypeName() const override { return "BoxCollider"; }
  void Visit(FieldVisitor& v) override;

  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool dynamic) const override;
  Bounds ComputeBounds(const Transform& t) const override;

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace eng
