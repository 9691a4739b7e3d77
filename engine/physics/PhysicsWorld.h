#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/TriggerTracker.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btHashedOverlappingPairCache;
class btSequentialImpulseConstraintSolver;
class btOverlapFilterCallback;

namespace eng {

class Collider;
class Rigidbody;

// The scene's dynamics world, reached by scene.System<eng::PhysicsWorld>(). Each
// fixed step: moved transforms are pushed to their bodies and static colliders
// (waking bodies that rest on a moved one), the world advances one step, body poses are written
// back to their transforms, then the trigger callbacks run.
class PhysicsWorld : public SceneSystem {
 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  void FixedStep(float dt) override;

  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& gravity);

  // Stops (or restores) contacts and trigger reports between two colliders. Colliders
  // that make up one body meet others as that body: ignoring one of them against a
  // collider keeps the whole body from it.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;
  void SetLayerCollision(int layer1, int layer2, bool collide);
  bool GetLayerCollision(int layer1, int layer2) const;

  // Sweeps a sphere and reports the first collider met on the layers of layerMask.
  // Colliders the sphere already overlaps where it starts are not reported; nor are
  // triggers unless asked for. Queries see the world as of the last step.
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                  uint32_t layerMask, RaycastHit& hitInfo, bool hitTriggers = false);
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
               RaycastHit& hitInfo, bool hitTriggers = false);

  // Whether a query made at `stamp` on the layers of layerMask, reaching no further
  // than the box lo..hi and leaving triggers out, may answer otherwise now: a collider those layers
  // hold has come, gone, moved or changed shape in or through the box since, or a body stands on
  // one of them (bodies move in every step, so that is always a yes). Lets a query asked again and
  // again, such as a ground probe, be skipped while its answer holds.
  uint64_t QueryStamp() const { return queryStamp_; }
  bool QueryMayDiffer(uint64_t stamp, uint32_t layerMask, const Vec3& lo, const Vec3& hi) const;

  size_t rigidbodyCount() const { return bodies_.size(); }
  size_t staticColliderCount() const { return standalone_.size(); }
  size_t triggerPairCount() const { return triggers_.size(); }

 private:
  friend class Collider;
  friend class Rigidbody;
  class BroadphaseFilter;
  class ObjectOverlapCallback;
  class SweepCallback;
  class RayCallback;
  enum class TriggerEvent { Enter, Stay, Exit };

  // Component life.
  void AddCollider(Collider& c);
  // Exits are not delivered while the collider is being torn down.
  void RemoveCollider(Collider& c, bool deliverExits);
  void RebuildCollider(Collider& c);
  void ForgetCollider(Collider& c);
  void AddRigidbody(Rigidbody& rb);
  // Rehoming puts the body's colliders back as static ones or on a body above.
  void RemoveRigidbody(Rigidbody& rb, bool rehome);
  // Rebuilds the body's shape; `changed` (if any) gets a new shape of its own.
  void RebuildBody(Rigidbody& rb, Collider* changed);

  // Placement of colliders between their own objects and bodies.
  Rigidbody* FindBodyFor(Collider& c) const;
  void HomeCollider(Collider& c);
  void MakeStandalone(Collider& c);
  void DropStandalone(Collider& c);
  void AttachToBody(Collider& c, Rigidbody& rb);
  void DetachFromBody(Collider& c);
  void ClaimColliders(Rigidbody& rb, std::vector<Collider*>& triggers);
  void BuildShape(Collider& c, bool dynamic);
  void ReplaceStandaloneShape(Collider& c);
  void AssembleBodyShape(Rigidbody& rb);
  void InsertBody(Rigidbody& rb);
  void WithdrawBody(Rigidbody& rb);
  void RefreshProxy(btCollisionObject* o);

  // The step.
  void SyncStandalone(Collider& c);
  void WakeBodiesOnMovedGround();
  void SyncBody(Rigidbody& rb);
  // Copies what the passes before and after each step test of a body into its entry
  // of bodySync_; called wherever one of those values may have changed.
  void NoteSynced(const Rigidbody& rb);
  void PlaceBody(Rigidbody& rb, const Vec3& position, const Quat& rotation, bool teleport);
  void WriteBack(Rigidbody& rb);
  void CollectTriggerPairs(std::vector<TriggerTracker::Pair>& found) const;
  void DispatchTriggers();
  void Deliver(TriggerEvent ev, Collider& self, Rigidbody* selfBody, Collider& other);
  void DeliverExits(const std::vector<TriggerTracker::Pair>& ended, const Collider* removed,
                    const Ref<Rigidbody>& removedBody);

  // Filtering.
  bool ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const;
  bool PairIgnored(const btCollisionObject* a, const btCollisionObject* b) const;
  int LayerOf(const btCollisionObject* o) const;
  void RefreshAllProxies();
  btCollisionObject* ObjectOf(const Collider& c) const;
  Collider* ColliderAt(const btCollisionObject* o, int childIndex) const;
  bool QueryAccepts(const btCollisionObject* o, uint32_t layerMask, bool hitTriggers) const;
  // Notes a change to a static collider where queries see it, by its broadphase box
  // now and, for a collider that moved or changed shape, its box before (`since`).
  // Triggers are left out: the queries that ask leave them out.
  struct StaticBox {
    Vec3 lo, hi;
  };
  static StaticBox BoxOf(const btCollisionObject& o);
  void NoteStaticChange(const btCollisionObject& o, uint32_t layers,
                        const StaticBox* since = nullptr);
  void CountBody(int layer, int delta);
  void FillHit(const btCollisionObject* o, int childIndex, const Vec3& point, Vec3 normal,
               float distance, const Vec3& direction, RaycastHit& hit) const;

  Scene& scene_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btHashedOverlappingPairCache> pairCache_;  // outlives the broadphase
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filterCallback_;
  CollisionFilter filter_;
  TriggerTracker triggers_;
  std::vector<Rigidbody*> bodies_;
  // Beside each entry of bodies_: what tells, without reading the body, that the
  // sync before a step or the write-back after it has nothing to do for it. Most
  // bodies rest or wait dormant, and reading each one was most of the passes' cost.
  struct BodySync {
    const GameObject* object = nullptr;
    uint32_t versionSlot = 0;  // where the object's transform version is kept
    uint64_t syncedVersion = 0;
    int syncedLayer = 0;
    bool kinematic = false;
    bool pending = false;  // a MovePosition or MoveRotation waits for the next step
    bool awake = true;     // awake at the last write-back
  };
  std::vector<BodySync> bodySync_;
  // Layer changes anywhere as counted when the bodies' layers were last looked at.
  uint64_t layerChangesSeen_ = 0;
  // Per entry of bodies_, while the write-back runs: whether the step may have moved it.
  std::vector<uint8_t> stepMoved_;
  void MarkStepMoved();
  // Hands the step's poses to the transforms of the bodies it may have moved.
  void WriteBackStep();
  std::vector<Collider*> standalone_;
  std::vector<TriggerTracker::Pair> foundScratch_;
  std::vector<const btCollisionObject*> movedGround_;     // static colliders moved this step
  std::unordered_set<const btCollisionObject*> inWorld_;  // bodies Bullet holds now
  struct StaticChange {
    uint64_t stamp;
    uint32_t layers;
    Vec3 lo, hi;
  };
  std::vector<StaticChange> staticChanges_;  // in stamp order
  uint64_t queryStamp_ = 0;
  uint64_t forgottenUpTo_ = 0;  // changes stamped before this are no longer listed
  std::array<int, 32> bodiesOnLayer_{};
  uint32_t bodyLayers_ = 0;
  // True while Bullet advances the world. Bullet then walks its own arrays of bodies
  // and pairs, so a body or collider added or removed meanwhile (from a Bullet
  // callback) would leave it reading freed or shifted entries: debug builds refuse
  // it with an assertion. Trigger callbacks run after the step and may do either.
  bool stepping_ = false;
  void AssertNotStepping() const;
};

}  // namespace eng
