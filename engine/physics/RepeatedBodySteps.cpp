#include "engine/physics/RepeatedBodySteps.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

// A resting body nudged every few steps comes back to a state it had within a few
// dozen steps; more kept states would cost memory for little gain.
constexpr size_t kStatesPerBody = 32;

// Two independent lanes, each a chain of bijections of its state for a fixed word, so
// that inputs differing in one word never share a lane's value.
class KeyHash {
 public:
  void Word(uint64_t w) {
    a_ = Rotl(a_ ^ (w * 0x9E3779B97F4A7C15ull), 29) * 0xBF58476D1CE4E5B9ull;
    b_ = Rotl(b_ + (w ^ 0xD6E8FEB86659FD93ull) * 0x94D049BB133111EBull, 31) * 0xFF51AFD7ED558CCDull;
  }
  void Float(btScalar f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Word(bits);
  }
  void Int(int64_t i) { Word(static_cast<uint64_t>(i)); }
  void Pointer(const void* p) { Word(reinterpret_cast<uintptr_t>(p)); }
  // The fourth float of a Bullet vector never reaches x, y or z.
  void Vector(const btVector3& v) {
    Float(v.x());
    Float(v.y());
    Float(v.z());
  }
  void Basis(const btMatrix3x3& m) {
    for (int r = 0; r < 3; ++r) Vector(m.getRow(r));
  }
  void Pose(const btTransform& t) {
    Basis(t.getBasis());
    Vector(t.getOrigin());
  }
  void Point(const btManifoldPoint& p) {
    Vector(p.m_localPointA);
    Vector(p.m_localPointB);
    Vector(p.m_positionWorldOnB);
    Vector(p.m_positionWorldOnA);
    Vector(p.m_normalWorldOnB);
    Float(p.m_distance1);
    Float(p.m_combinedFriction);
    Float(p.m_combinedRollingFriction);
    Float(p.m_combinedSpinningFriction);
    Float(p.m_combinedRestitution);
    Int(p.m_partId0);
    Int(p.m_partId1);
    Int(p.m_index0);
    Int(p.m_index1);
    Int(p.m_contactPointFlags);
    Float(p.m_appliedImpulse);
    Float(p.m_prevRHS);
    Float(p.m_appliedImpulseLateral1);
    Float(p.m_appliedImpulseLateral2);
    Float(p.m_contactMotion1);
    Float(p.m_contactMotion2);
    Float(p.m_contactCFM);
    Float(p.m_contactERP);
    Float(p.m_frictionCFM);
    Vector(p.m_lateralFrictionDir1);
    Vector(p.m_lateralFrictionDir2);
  }
  uint64_t a() const { return Mix(a_); }
  uint64_t b() const { return Mix(b_ ^ 0x2545F4914F6CDD1Dull); }

 private:
  static uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
  static uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  }
  uint64_t a_ = 0x243F6A8885A308D3ull;
  uint64_t b_ = 0x13198A2E03707344ull;
};

int TrackSlot(const btCollisionObject& o) {
  return o.getUserIndex3() - 1;
}

// Ground that Bullet never steps, or a trigger that only watches.
bool StaticPartner(const btCollisionObject& o) {
  return o.isStaticObject() &&
         (o.getActivationState() == ISLAND_SLEEPING || !o.hasContactResponse());
}

}  // namespace

void RepeatedBodySteps::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) return;
  for (Track& t : tracks_) t.entries = {};
}

bool RepeatedBodySteps::Qualifies(const btRigidBody& body) const {
  return body.getActivationState() == ACTIVE_TAG && !body.isStaticOrKinematicObject() &&
         body.getBroadphaseHandle() != nullptr;
}

int RepeatedBodySteps::TrackOf(btRigidBody& body) {
  int slot = TrackSlot(body);
  if (slot >= 0) return slot;
  if (freeTracks_.empty()) {
    slot = static_cast<int>(tracks_.size());
    tracks_.emplace_back();
    pendingOfTrack_.push_back(-1);
  } else {
    slot = freeTracks_.back();
    freeTracks_.pop_back();
  }
  body.setUserIndex3(slot + 1);
  return slot;
}

void RepeatedBodySteps::Forget(btRigidBody& body) {
  const int slot = TrackSlot(body);
  if (slot < 0) return;
  tracks_[slot].entries = {};
  freeTracks_.push_back(slot);
  body.setUserIndex3(0);
}

int RepeatedBodySteps::PendingOf(const btCollisionObject& o) const {
  const int slot = TrackSlot(o);
  return slot < 0 ? -1 : pendingOfTrack_[slot];
}

void RepeatedBodySteps::Choose(btAlignedObjectArray<btRigidBody*>& bodies,
                               btOverlappingPairCache& pairs, btDispatcher& dispatcher,
                               btScalar timeStep, bool continuous) {
  pending_.clear();
  manifolds_.clear();
  if (!enabled_) return;
  ++clock_;
  for (int i = 0; i < bodies.size(); ++i) {
    btRigidBody& body = *bodies[i];
    if (!Qualifies(body)) {
      // A body gone to sleep starts its round afresh when it wakes.
      const int slot = TrackSlot(body);
      if (slot >= 0 && !body.isActive() && !tracks_[slot].entries.empty())
        tracks_[slot].entries = {};
      continue;
    }
    // A body fast enough for a swept look-ahead meets whatever lies in its way, near or
    // far, so what it does depends on more than its own state.
    if (continuous && body.getCcdSquareMotionThreshold() != 0) {
      btTransform next;
      body.predictIntegratedTransform(timeStep, next);
      const btScalar motion2 = (next.getOrigin() - body.getWorldTransform().getOrigin()).length2();
      if (body.getCcdSquareMotionThreshold() < motion2) continue;
    }
    const int slot = TrackOf(body);
    pendingOfTrack_[slot] = static_cast<int>(pending_.size());
    Pending p;
    p.body = &body;
    p.track = slot;
    p.deactivationTime = body.getDeactivationTime();
    pending_.push_back(p);
  }
  if (pending_.empty()) return;

  // A pair with a body that Bullet steps, or one whose contact algorithm is still to be
  // made, ties the body's step to more than its own state.
  btBroadphasePairArray& array = pairs.getOverlappingPairArray();
  for (int i = 0; i < array.size(); ++i) {
    const btBroadphasePair& pair = array[i];
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const int pa = PendingOf(*a);
    const int pb = PendingOf(*b);
    if (pa < 0 && pb < 0) continue;
    auto check = [&](int self, const btCollisionObject& other) {
      if (self < 0) return;
      if (!StaticPartner(other) || (!pair.m_algorithm && other.hasContactResponse()))
        pending_[self].dropped = true;
    };
    check(pa, *b);
    check(pb, *a);
  }

  owned_.clear();
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    const int pa = PendingOf(*a);
    const int pb = PendingOf(*b);
    if (pa < 0 && pb < 0) continue;
    auto take = [&](int self, const btCollisionObject& other) {
      if (self < 0) return;
      if (!StaticPartner(other))
        pending_[self].dropped = true;
      else if (other.hasContactResponse())
        owned_.push_back({self, m});
    };
    take(pa, *b);
    take(pb, *a);
  }
  std::stable_sort(owned_.begin(), owned_.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t i = 0; i < owned_.size();) {
    Pending& p = pending_[owned_[i].first];
    p.firstManifold = manifolds_.size();
    for (; i < owned_.size() && &pending_[owned_[i].first] == &p; ++i)
      manifolds_.push_back(owned_[i].second);
    p.manifoldCount = manifolds_.size() - p.firstManifold;
  }

  for (Pending& p : pending_) {
    if (p.dropped) continue;
    Key(*p.body, manifolds_.data() + p.firstManifold, p.manifoldCount, p.keyA, p.keyB);
    p.hit = Find(tracks_[p.track], p.keyA, p.keyB);
    // Asleep for the rest of the step, Bullet neither collides, solves nor integrates it.
    if (p.hit) p.body->setActivationState(ISLAND_SLEEPING);
  }
}

void RepeatedBodySteps::Key(const btRigidBody& body, const btPersistentManifold* const* manifolds,
                            size_t count, uint64_t& a, uint64_t& b) const {
  KeyHash h;
  h.Pose(body.getWorldTransform());
  h.Vector(body.getLinearVelocity());
  h.Vector(body.getAngularVelocity());
  h.Vector(body.getTotalForce());
  h.Vector(body.getTotalTorque());
  h.Basis(body.getInvInertiaTensorWorld());
  h.Vector(body.getInvInertiaDiagLocal());
  h.Float(body.getInvMass());
  h.Vector(body.getLinearFactor());
  h.Vector(body.getAngularFactor());
  h.Vector(body.getGravity());
  h.Float(body.getLinearDamping());
  h.Float(body.getAngularDamping());
  h.Float(body.getLinearSleepingThreshold());
  h.Float(body.getAngularSleepingThreshold());
  h.Float(body.getFriction());
  h.Float(body.getRestitution());
  h.Float(body.getRollingFriction());
  h.Float(body.getSpinningFriction());
  h.Vector(body.getAnisotropicFriction());
  h.Int(body.hasAnisotropicFriction());
  h.Float(body.getContactStiffness());
  h.Float(body.getContactDamping());
  h.Float(body.getContactProcessingThreshold());
  h.Float(body.getCcdMotionThreshold());
  h.Float(body.getCcdSweptSphereRadius());
  h.Int(body.getCollisionFlags());
  h.Int(body.getFlags());
  h.Pointer(body.getCollisionShape());
  h.Vector(body.getCollisionShape()->getLocalScaling());
  h.Float(body.getCollisionShape()->getMargin());
  for (size_t i = 0; i < count; ++i) {
    const btPersistentManifold& m = *manifolds[i];
    const btCollisionObject& other = m.getBody0() == &body ? *m.getBody1() : *m.getBody0();
    h.Pointer(&other);
    h.Int(m.getBody0() == &body);
    h.Pose(other.getWorldTransform());
    h.Pointer(other.getCollisionShape());
    h.Vector(other.getCollisionShape()->getLocalScaling());
    h.Float(other.getCollisionShape()->getMargin());
    h.Vector(other.getBroadphaseHandle()->m_aabbMin);
    h.Vector(other.getBroadphaseHandle()->m_aabbMax);
    h.Float(other.getFriction());
    h.Float(other.getRestitution());
    h.Float(other.getRollingFriction());
    h.Float(other.getSpinningFriction());
    h.Int(other.getCollisionFlags());
    h.Float(m.getContactBreakingThreshold());
    h.Float(m.getContactProcessingThreshold());
    h.Int(m.getNumContacts());
    for (int j = 0; j < m.getNumContacts(); ++j) h.Point(m.getContactPoint(j));
  }
  a = h.a();
  b = h.b();
}

const RepeatedBodySteps::Entry* RepeatedBodySteps::Find(Track& track, uint64_t a, uint64_t b) {
  for (Entry& e : track.entries) {
    if (e.keyA == a && e.keyB == b) {
      e.lastUse = clock_;
      return &e;
    }
  }
  return nullptr;
}

bool RepeatedBodySteps::Replayed(const btRigidBody& body) const {
  const int p = PendingOf(body);
  return p >= 0 && pending_[p].hit != nullptr;
}

void RepeatedBodySteps::AfterSolve() {
  for (Pending& p : pending_) {
    if (p.dropped) continue;
    if (p.hit)
      p.body->setWorldTransform(p.hit->outcome.solved);
    else
      p.solved = p.body->getWorldTransform();
  }
}

void RepeatedBodySteps::Integrated(btRigidBody& body) {
  const Outcome& o = pending_[PendingOf(body)].hit->outcome;
  // The velocities first: moving to the new pose takes them along as the
  // interpolation velocities, as integration does.
  body.setLinearVelocity(o.linearVelocity);
  body.setAngularVelocity(o.angularVelocity);
  body.setCenterOfMassTransform(o.pose);
  body.setHitFraction(o.hitFraction);
}

void RepeatedBodySteps::Finish(btScalar timeStep, bool continuous) {
  for (Pending& p : pending_) {
    if (p.hit)
      Replay(p, timeStep);
    else if (!p.dropped)
      Record(p, continuous);
    pendingOfTrack_[p.track] = -1;
  }
  pending_.clear();
}

void RepeatedBodySteps::Replay(Pending& p, btScalar timeStep) {
  const Outcome& o = p.hit->outcome;
  btRigidBody& body = *p.body;
  body.setActivationState(ACTIVE_TAG);
  body.setLinearVelocity(o.linearVelocity);
  body.setAngularVelocity(o.angularVelocity);
  // What Bullet's end of step does to an awake body's sleep clock and state.
  body.setDeactivationTime(p.deactivationTime);
  body.updateDeactivation(timeStep);
  if (body.wantsSleeping()) {
    if (body.getActivationState() == ACTIVE_TAG) body.setActivationState(WANTS_DEACTIVATION);
  } else if (body.getActivationState() != DISABLE_DEACTIVATION) {
    body.setActivationState(ACTIVE_TAG);
  }
  size_t point = 0;
  for (size_t i = 0; i < p.manifoldCount; ++i) {
    btPersistentManifold& m = *manifolds_[p.firstManifold + i];
    const int contacts = o.contacts[i];
    m.setNumContacts(contacts);
    for (int j = 0; j < contacts; ++j) {
      btManifoldPoint& slot = m.getContactPoint(j);
      void* user = slot.m_userPersistentData;
      slot = o.points[point++];
      slot.m_userPersistentData = user;
    }
  }
  ++replayedSteps_;
}

void RepeatedBodySteps::Record(const Pending& p, bool continuous) {
  const btRigidBody& body = *p.body;
  if (body.getActivationState() == ISLAND_SLEEPING) return;
  // A step whose integration swept ahead for what lay in the way met the world at large.
  if (body.getHitFraction() != 1) return;
  const btScalar motion2 = (body.getWorldTransform().getOrigin() - p.solved.getOrigin()).length2();
  if (continuous && body.getCcdSquareMotionThreshold() != 0 &&
      body.getCcdSquareMotionThreshold() < motion2)
    return;
  Track& track = tracks_[p.track];
  Entry* e = nullptr;
  if (track.entries.size() < kStatesPerBody) {
    e = &track.entries.emplace_back();
  } else {
    e = &*std::min_element(track.entries.begin(), track.entries.end(),
                           [](const Entry& x, const Entry& y) { return x.lastUse < y.lastUse; });
  }
  e->keyA = p.keyA;
  e->keyB = p.keyB;
  e->lastUse = clock_;
  Outcome& o = e->outcome;
  o.solved = p.solved;
  o.pose = body.getWorldTransform();
  o.linearVelocity = body.getLinearVelocity();
  o.angularVelocity = body.getAngularVelocity();
  o.hitFraction = body.getHitFraction();
  o.contacts.clear();
  o.points.clear();
  for (size_t i = 0; i < p.manifoldCount; ++i) {
    const btPersistentManifold& m = *manifolds_[p.firstManifold + i];
    o.contacts.push_back(m.getNumContacts());
    for (int j = 0; j < m.getNumContacts(); ++j) o.points.push_back(m.getContactPoint(j));
  }
  ++recordedSteps_;
}

}  // namespace eng
