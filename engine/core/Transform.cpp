/*
 * Keeps each object's local pose and derives world poses from it through the parents. Each setter
 * ends in Touch(), which stamps the whole subtree with a fresh version, and the cached world
 * values are worked out again only when their version differs from the current one. World setters
 * convert into the parent's frame and go through the local setters, so code that writes the local
 * fields directly must call Touch() afterwards.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace eng {

namespace {
// Shared by all transforms, so each Touch() gives out a number not used before. Transforms start
// at version 1 and caches at 0, so the first read of a cache always fills it.
uint64_t g_transformClock = 1;

// A zero axis inverts to zero instead of infinity: (2, 4, 0) gives (0.5, 0.25, 0).
Vec3 SafeInverse(const Vec3& s) {
  auto inv = [](float v) { return v == 0.0f ? 0.0f : 1.0f / v; };
  return {inv(s.x), inv(s.y), inv(s.z)};
}
}  // namespace

Transform::~Transform() {
  if (versionSlot_ != 0) freeSlots_->push_back(versionSlot_);
}

uint32_t Transform::VersionSlot() {
  if (versionSlot_ != 0) return versionSlot_;
  if (!slotVersions_) {
    // Place 0 is never given: it stands for none.
    slotVersions_ = new std::vector<uint64_t>(1, 0);
    freeSlots_ = new std::vector<uint32_t>;
  }
  std::vector<uint64_t>& versions = *slotVersions_;
  std::vector<uint32_t>& free = *freeSlots_;
  if (free.empty()) {
    versionSlot_ = static_cast<uint32_t>(versions.size());
    versions.push_back(worldVersion_);
  } else {
    versionSlot_ = free.back();
    free.pop_back();
    // A reused place still holds its former owner's version, so it is overwritten at once.
    versions[versionSlot_] = worldVersion_;
  }
  return versionSlot_;
}

void Transform::Touch() {
  PushWorldVersion(++g_transformClock);
}

// Descendants take the same number, since their world pose moves with this one. The shared list is
// updated in the same step, so both copies agree.
void Transform::PushWorldVersion(uint64_t version) {
  worldVersion_ = version;
  if (versionSlot_ != 0) (*slotVersions_)[versionSlot_] = version;
  for (Transform* c : children_) c->PushWorldVersion(version);
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  // The kept angles no longer describe this rotation, so readers fall back to angles computed from
  // the quaternion.
  eulerHint_.reset();
  Touch();
}

void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  Touch();
}

Vec3 Transform::localEulerAngles() const {
  return eulerHint_ ? *eulerHint_ : EulerFromQuat(localRotation_);
}

void Transform::SetLocalEulerAngles(const Vec3& degrees) {
  localRotation_ = QuatFromEuler(degrees);
  eulerHint_ = degrees;
  Touch();
}

Mat4 Transform::LocalToWorldMatrix() const {
  const uint64_t v = version();
  // One comparison covers the ancestors too, because their changes are pushed down into this
  // version.
  if (v != worldMatrixVersion_) {
    const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1.0f), localScale_);
    worldMatrix_ = parent_ ? parent_->LocalToWorldMatrix() * local : local;
    worldMatrixVersion_ = v;
  }
  return worldMatrix_;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  const uint64_t v = version();
  if (v != worldPositionVersion_) {
    worldPosition_ = parent_->TransformPoint(localPosition_);
    worldPositionVersion_ = v;
  }
  return worldPosition_;
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  const uint64_t v = version();
  if (v != worldRotationVersion_) {
    worldRotation_ = parent_->rotation() * localRotation_;
    worldRotationVersion_ = v;
  }
  return worldRotation_;
}

// Multiplied axis by axis up the chain; rotations between the levels are not taken into account.
Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::eulerAngles() const {
  return EulerFromQuat(rotation());
}

void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetEulerAngles(const Vec3& degrees) {
  SetRotation(QuatFromEuler(degrees));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  // Composed step by step rather than through a matrix: cheaper, and exact for
  // the usual unscaled parents.
  Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost parent first. With position 10 and scale 2 on an
// axis and no rotation, local 3 maps to 16, and (16 - 10) / 2 gives 3 again. On an axis with zero
// scale the result is 0.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  return SafeInverse(localScale_) * (glm::inverse(localRotation_) * (p - localPosition_));
}

Vec3 Transform::TransformDirection(const Vec3& local) const {
  return rotation() * local;
}

void Transform::Translate(const Vec3& v, bool selfSpace) {
  SetPosition(position() + (selfSpace ? TransformDirection(v) : v));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool selfSpace) {
  const Quat q = QuatFromEuler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (selfSpace)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  const Vec3 dir = worldTarget - position();
  // A target at almost the same place gives no direction to normalize, so the rotation is kept.
  if (glm::length(dir) < 1e-6f) return;
  // quatLookAtLH builds a rotation whose +Z points along dir, matching our forward.
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  assert(!owner_.scene().WalkingHierarchy() && "reparenting while a hierarchy is being walked");
  if (newParent == parent_) return;
  // Parenting to itself or to a descendant would close a loop, and the walks up and down the tree
  // would never end.
  if (newParent && (newParent == this || newParent->IsChildOf(this))) return;
  // The world pose must be read while the old parent is still attached.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  owner_.DetachFromParent();
  owner_.AttachToParent(newParent);
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * worldRot : worldRot;
    localScale_ = parent_ ? worldScale * SafeInverse(parent_->lossyScale()) : worldScale;
    eulerHint_.reset();
  }
  // Needed even when the local values are kept, because the new parent changes the world pose.
  Touch();
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : owner_.scene().MutableRootTransforms();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts positions after the removal: in A, B, C, moving A to 1 gives B, A, C.
  // Out-of-range values go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" and "/a/b" find the same as "a/b", and an empty path
    // returns this transform.
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (const Transform* c : cur->children_) {
      if (c->owner_.name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

// Starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == other) return true;
  return false;
}

}  // namespace eng
