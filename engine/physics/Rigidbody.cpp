/*
 * Keeps a body's settings and passes them on to the Bullet body, which exists only while the
 * component takes part in a world. Setters store the value first and then call an Apply helper
 * that returns early without a body, so a setting outlives any one Bullet body. Velocities instead
 * live in Bullet while there is a body, and in the component's own fields otherwise. Moves of a
 * live body are left as pending poses for the world, while forces without a body are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/FloatFunctions.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
// Drag is given per second in the usual game-engine form, a factor of
// 1 / (1 + dt * drag) per step; Bullet wants the fraction lost per second.
constexpr float kDampingStep = 0.02f;
// Bullet scales velocity by (1 - damping)^dt, so the per-step factor is raised to the 50 steps in
// a second. Drag 5 gives 1.1^-50, about 0.0085, hence a damping of about 0.9915; over 0.02 s that
// is again a factor of 1 / 1.1.
float BulletDamping(float drag) {
  // Written as a negation so that NaN, like zero and negative drag, gives no damping.
  if (!(drag > 0.0f)) return 0.0f;
  return 1.0f - eng::Pow(1.0f + kDampingStep * drag, -1.0f / kDampingStep);
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveRigidbody(*this, false);
}

// The visitor works on copies, and the setters then take them in, so a changed value gets the same
// clamping and reaches Bullet as one set from code.
void Rigidbody::Visit(FieldVisitor& v) {
  float mass = mass_;
  float drag = drag_;
  float angularDrag = angularDrag_;
  bool gravity = useGravity_;
  bool kinematic = isKinematic_;
  bool freeze = freezeRotation_;
  v.Field("mass", mass);
  v.Field("drag", drag);
  v.Field("angularDrag", angularDrag);
  v.Field("useGravity", gravity);
  v.Field("isKinematic", kinematic);
  v.Field("freezeRotation", freeze);
  SetMass(mass);
  SetDrag(drag);
  SetAngularDrag(angularDrag);
  SetUseGravity(gravity);
  SetIsKinematic(kinematic);
  SetFreezeRotation(freeze);
}

void Rigidbody::OnEnable() {
  scene().System<PhysicsWorld>().AddRigidbody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveRigidbody(*this, true);
}

void Rigidbody::SetMass(float mass) {
  mass = mass >= kMinimumMass ? mass : kMinimumMass;  // also catches NaN
  if (mass_ == mass) return;
  mass_ = mass;
  ApplyMassProperties();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (world_) {
    world_->RebuildBody(*this, nullptr);
    world_->NoteSynced(*this);
  }
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  ApplyGravity();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  if (freezeRotation_ == freeze) return;
  freezeRotation_ = freeze;
  written_ = false;
  ApplyRotationLock();
}

void Rigidbody::SetDrag(float drag) {
  drag_ = drag;
  ApplyDamping();
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  ApplyDamping();
}

Vec3 Rigidbody::velocity() const {
  return body_ ? FromBt(body_->getLinearVelocity()) : velocity_;
}

// Non-finite vectors are dropped: one NaN in Bullet spreads to every body it touches.
void Rigidbody::SetVelocity(const Vec3& v) {
  if (!Finite(v)) return;
  if (!body_) {
    velocity_ = v;
    return;
  }
  if (isKinematic_) return;
  body_->setLinearVelocity(ToBt(v));
  // A zero velocity does not wake a sleeping body; any other must, or Bullet would not move it.
  if (glm::dot(v, v) > 0.0f) body_->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return body_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (!Finite(w)) return;
  if (!body_) {
    angularVelocity_ = w;
    return;
  }
  // Setting the velocity directly goes round Bullet's angular factor, so a locked body has to be
  // refused here.
  if (isKinematic_ || freezeRotation_) return;
  body_->setAngularVelocity(ToBt(w));
  if (glm::dot(w, w) > 0.0f) body_->activate(true);
}

void Rigidbody::AddForce(const Vec3& v, ForceMode mode) {
  if (!body_ || isKinematic_ || !Finite(v)) return;
  // Bullet's apply calls do not wake a body, and a sleeping one is not integrated.
  body_->activate(true);
  switch (mode) {
    case ForceMode::Force:
      body_->applyCentralForce(ToBt(v));
      break;
    case ForceMode::Acceleration:
      // Bullet divides force by mass, so multiplying first cancels it: with mass 4, an
      // acceleration of 3 becomes a force of 12 and again 3.
      body_->applyCentralForce(ToBt(v * mass_));
      break;
    case ForceMode::Impulse:
      body_->applyCentralImpulse(ToBt(v));
      break;
    case ForceMode::VelocityChange:
      body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(v));
      break;
  }
}

void Rigidbody::MovePosition(const Vec3& position) {
  if (!Finite(position)) return;
  if (!body_) {
    transform().SetPosition(position);
    return;
  }
  // A second call before the world takes the target replaces the first.
  pendingPosition_ = position;
  if (world_) world_->NoteSynced(*this);
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  if (!body_) {
    transform().SetRotation(rotation);
    return;
  }
  pendingRotation_ = glm::normalize(rotation);
  if (world_) world_->NoteSynced(*this);
}

bool Rigidbody::IsSleeping() const {
  // A body in WANTS_DEACTIVATION still counts as awake.
  return body_ && body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (!body_) return;
  // Cleared so that the body does not take up its old motion when woken.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (body_) body_->activate(true);
}

void Rigidbody::ApplyMassProperties() {
  if (!body_) return;
  btCollisionShape* shape = body_->getCollisionShape();
  if (isKinematic_) {
    body_->setMassProps(0, btVector3(0, 0, 0));
  } else {
    // Without solid colliders there is no shape to work inertia out from, so mass 2 gives (2, 2,
    // 2). Zero would give Bullet a zero inverse, and torques could not turn the body.
    btVector3 inertia(mass_, mass_, mass_);
    if (shape && !colliders_.empty()) shape->calculateLocalInertia(mass_, inertia);
    body_->setMassProps(mass_, inertia);
  }
  // Brings the world-space inverse inertia in line with the local one just set.
  body_->updateInertiaTensor();
  // setMassProps marks a massless body static; a kinematic body must stay kinematic.
  int flags = body_->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
  if (isKinematic_)
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
  body_->setCollisionFlags(flags);
  // Gravity comes after setMassProps because setGravity turns the acceleration into a force with
  // the body's current mass.
  ApplyRotationLock();
  ApplyGravity();
}

void Rigidbody::ApplyDamping() {
  if (body_) body_->setDamping(BulletDamping(drag_), BulletDamping(angularDrag_));
}

void Rigidbody::ApplyRotationLock() {
  if (!body_) return;
  body_->setAngularFactor(freezeRotation_ ? 0.0f : 1.0f);
  // A zero angular factor stops new torques from acting but leaves existing spin, which would go
  // on turning the body.
  if (freezeRotation_) body_->setAngularVelocity(btVector3(0, 0, 0));
}

void Rigidbody::ApplyGravity() {
  if (!body_ || !world_) return;
  const bool pulled = useGravity_ && !isKinematic_;
  int flags = body_->getFlags();
  // The flag keeps Bullet's world from putting its own gravity on the body later; the zero vector
  // below removes what the body already has.
  flags = pulled ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY);
  body_->setFlags(flags);
  body_->setGravity(pulled ? ToBt(world_->gravity()) : btVector3(0, 0, 0));
}

ENG_REGISTER_COMPONENT(Rigidbody)

}  // namespace eng
