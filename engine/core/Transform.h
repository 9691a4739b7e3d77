#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;

// The frame a movement is given in.
enum class Space { World = 0, Self = 1 };

// Position, rotation and scale of a scene object relative to its parent, and the
// object's place in the hierarchy. Owned by its GameObject.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // Local pose.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees);

  Mat4 LocalToWorldMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const;
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 right() const { return rotation() * kRight; }

  // Moves by a vector in this object's own axes (self) or in world axes.
  void Translate(const Vec3& v, bool selfSpace = true);
  void Rotate(const Vec3& eulerDegrees, bool selfSpace = true);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = kUp);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  void SetSiblingIndex(int index);
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;

  // The Euler angles last given through the Euler setters, kept so that authored
  // angles survive a save unchanged.
  const std::optional<Vec3>& eulerHint() const { return eulerHint_; }

  // Incremented on every change to this transform or an ancestor's; lets
  // followers (colliders, renderers) skip work when nothing moved.
  uint64_t version() const { return worldVersion_; }

  // A place in one list shared by all transforms where a copy of version() is kept,
  // given on the first call. A pass over thousands of objects that mostly stand
  // still reads the list in order instead of fetching each object's memory only to
  // learn that it has not moved. Once the transform is gone its place reads some
  // other version, and may be given to another transform: an unchanged version says
  // nothing moved only of an object still alive, so the pass checks that with a Ref
  // before reading the object.
  uint32_t VersionSlot();
  // Inline: read for thousands of objects a frame.
  static uint64_t SlotVersion(uint32_t slot) { return (*slotVersions_)[slot]; }

 private:
  friend class GameObject;

  // The frame a movement is given in.
  enum class Space { World = 0, Self = 1 };
  friend class Scene;
  void Touch();
  void PushWorldVersion(uint64_t version);

  GameObject& owner_;
  // The latest change to this transform or an ancestor, pushed down the subtree on
  // every change: it is read far more often than poses change, and most objects sit
  // under parents that never move. First, so that it shares a cache line with the
  // owner's flags (see GameObject).
  uint64_t worldVersion_ = 1;
  // Its place in the shared list of versions; none at 0.
  uint32_t versionSlot_ = 0;
  // Made by the first call for a place and never freed, so that transforms torn down
  // during the program's exit still find them.
  static inline std::vector<uint64_t>* slotVersions_ = nullptr;
  static inline std::vector<uint32_t>* freeSlots_ = nullptr;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  std::optional<Vec3> eulerHint_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // The world pose as last worked out, and the version it was worked out at: most
  // objects stand still, and their pose is read many times a frame.
  mutable Vec3 worldPosition_{0, 0, 0};
  mutable uint64_t worldPositionVersion_ = 0;
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable uint64_t worldRotationVersion_ = 0;
  // Likewise the whole matrix: the bounds of everything moving are worked out from it,
  // through parents that mostly stand still.
  mutable Mat4 worldMatrix_{1.0f};
  mutable uint64_t worldMatrixVersion_ = 0;
};

}  // namespace eng
