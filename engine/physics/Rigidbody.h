#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/ForceMode.h"

class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace eng {

class Collider;
class PhysicsWorld;

// A simulated body. Its shape is made of the non-trigger colliders on its object
// and on the children that have no body of their own, laid out where they are when
// the body is built or a collider joins, leaves or changes size. After every physics step
// the body's pose is written to its transform; a transform moved by game code
// moves the body there (a teleport, velocity kept). A kinematic body is moved only
// by code: MovePosition/MoveRotation carry it to a pose in the next step, pushing
// dynamic bodies on the way.
class alignas(64) Rigidbody : public Component {
 public:
  // Bullet treats a body of mass 0 as immovable ground, so a drained mass stops here.
  static constexpr float kMinimumMass = 1e-7f;

  Rigidbody();
  ~Rigidbody() override;

  const char* TypeName() const override { return "Rigidbody"; }
  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  // Velocity damping per second, linear and angular.
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  // Radians per second about each world axis.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);

  void AddForce(const Vec3& v, ForceMode mode = ForceMode::Force);
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

 private:
  friend class PhysicsWorld;
  friend class Collider;

  void ApplyMassProperties();
  void ApplyDamping();
  void ApplyRotationLock();
  void ApplyGravity();

  // What the world reads of every body before and after each step comes first, so
  // that a body at rest costs it as few cache lines as can be.
  bool isKinematic_ = false;
  bool freezeRotation_ = false;
  // Awake after the previous step: the step that puts a body to sleep still moves it.
  bool wasAwake_ = true;
  // The pose the last write-back took from the body and the transform's version right
  // after: while the version holds, so do the values it wrote. Cleared when the shape's
  // offset or the rotation lock changes what a write would give.
  bool written_ = false;
  int syncedLayer_ = 0;
  uint64_t syncedVersion_ = 0;
  uint64_t writtenVersion_ = 0;
  // Set by the world while the body takes part in it, as are world_ and the shapes.
  std::unique_ptr<btRigidBody> body_;
  std::optional<Vec3> pendingPosition_;
  std::optional<Quat> pendingRotation_;
  Vec3 writtenOrigin_{0, 0, 0};
  Quat writtenRotation_{1, 0, 0, 0};
  // Offset of the body's centre from the object's origin, in the object's axes,
  // when the shape is one collider on the body's own object.
  Vec3 shapeOffset_{0, 0, 0};

  float mass_ = 1.0f;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  // Held while the body is out of the world.
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btCollisionShape> emptyShape_;
  std::vector<Collider*> colliders_;  // the solid colliders making up the shape
  Vec3 bodyScale_{1, 1, 1};
  size_t bodyIndex_ = 0;
};

}  // namespace eng
