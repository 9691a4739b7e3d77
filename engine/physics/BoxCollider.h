#pragma once

#include "engine/physics/Collider.h"

namespace eng {

// A box of `size`, centred on `center`, both in the object's local frame.
class BoxCollider : public Collider {
 public:
  const char* TypeName() const override { return "BoxCollider"; }
  void Visit(FieldVisitor& v) override;

  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool dynamic) const override;
  Vec3 localCenter() const override { return center_; }
  Bounds ComputeBounds(const Transform& t) const override;

 private:
  Vec3 center_{0, 0, 0};
  Vec3 size_{1, 1, 1};
};

}  // namespace eng
