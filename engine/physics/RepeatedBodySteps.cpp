#include "engine/physics/RepeatedBodySteps.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ReadAhead.h"
#include "engine/physics/StepEndActivation.h"

namespace eng {

namespace {

// A resting obstacle nudged by its extra gravity comes back to a state it had within
// about twenty steps; keeping fewer loses most hand-backs, keeping more only costs memory.
constexpr size_t kStatesPerBody = 24;

// New states met one after another before a body is taken to be on no round (a round of
// up to this many is still learnt), and the steps it is then left to Bullet: the first
// time, and at most.
constexpr size_t kMissesBeforeRest = 16;
constexpr uint64_t kFirstRest = 8;
constexpr uint64_t kLongestRest = 64;

// Room of given-up states kept for new ones: enough for the states a few steps record,
// not a whole stage's worth after it is torn down.
constexpr size_t kSpareStates = 256;

// Bits of the quick look whether a manifold going may be owed contact points: a few
// hundred bodies are owed at a time, and many more manifolds come and go (those of
// every query among them).
constexpr size_t kOwedFilterBits = 8192;

size_t OwedFilterBit(const btPersistentManifold* m) {
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(m) >> 6) * 0x9E3779B97F4A7C15ull >> 51) %
         kOwedFilterBits;
}

// Room for a body's own inputs, and for each of its manifolds and contact points.
constexpr size_t kBodyKeyBytes = 512;
constexpr size_t kManifoldKeyBytes = 160;
constexpr size_t kPointKeyBytes = sizeof(btManifoldPoint);

// Writes out, as bytes, every input a body's step reads, into room made beforehand.
class KeyWriter {
 public:
  explicit KeyWriter(unsigned char* at) : at_(at) {}

  void Bytes(const void* data, size_t size) {
    std::memcpy(at_, data, size);
    at_ += size;
  }
  unsigned char* end() const { return at_; }
  void Float(btScalar f) { Bytes(&f, sizeof f); }
  void Int(int i) { Bytes(&i, sizeof i); }
  void Pointer(const void* p) { Bytes(&p, sizeof p); }
  // A Bullet vector's fourth float is kept too: where it holds leftovers the state
  // only looks new, which costs a hand-back, never a wrong one.
  void Vector(const btVector3& v) { Bytes(v.m_floats, sizeof v.m_floats); }
  void Basis(const btMatrix3x3& m) {
    for (int r = 0; r < 3; ++r) Vector(m.getRow(r));
  }
  void Pose(const btTransform& t) {
    Basis(t.getBasis());
    Vector(t.getOrigin());
  }
  // Everything but the point's age and the user's pointer, in three runs without gaps.
  void Point(const btManifoldPoint& p) {
    Span(&p.m_localPointA, &p.m_index1 + 1);
    Span(&p.m_contactPointFlags, &p.m_frictionCFM + 1);
    Span(&p.m_lateralFrictionDir1, &p.m_lateralFrictionDir2 + 1);
  }

 private:
  template <typename First, typename End>
  void Span(const First* first, const End* end) {
    const auto* from = reinterpret_cast<const unsigned char*>(first);
    Bytes(from, static_cast<size_t>(reinterpret_cast<const unsigned char*>(end) - from));
  }

  unsigned char* at_;
};

// Only narrows the search: a state is taken as a known one when its bytes match.
uint64_t QuickHash(const unsigned char* p, size_t size) {
  uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                      0x082EFA98EC4E6C89ull};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int l = 0; l < 4; ++l) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * l, 8);
      lane[l] = (lane[l] ^ w) * 0x9E3779B97F4A7C15ull;
    }
  }
  uint64_t tail = size;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    tail = (tail ^ w) * 0x100000001B3ull;
  }
  for (; i < size; ++i) tail = (tail ^ p[i]) * 0x100000001B3ull;
  uint64_t h = tail;
  for (uint64_t x : lane) {
    h ^= x >> 29;
    h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
  }
  return h ^ (h >> 31);
}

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
  WriteOwedContacts();
  for (Track& t : tracks_) t = Track();
  spare_.clear();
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
    trackBodies_.push_back(nullptr);
  } else {
    slot = freeTracks_.back();
    freeTracks_.pop_back();
  }
  body.setUserIndex3(slot + 1);
  trackBodies_[static_cast<size_t>(slot)] = &body;
  return slot;
}

void RepeatedBodySteps::Restart(Track& track) {
  for (Entry& e : track.entries) {
    if (spare_.size() >= kSpareStates) break;
    e.bytes.clear();
    spare_.push_back(std::move(e.bytes));
  }
  track = Track();
}

size_t RepeatedBodySteps::heldBytes() const {
  size_t bytes = tracks_.capacity() * sizeof(Track);
  for (const Track& t : tracks_) {
    bytes += t.entries.capacity() * sizeof(Entry) +
             t.hashes.capacity() * (sizeof(uint64_t) * 2 + sizeof(Link));
    for (const Entry& e : t.entries) bytes += e.bytes.capacity();
  }
  for (const std::vector<unsigned char>& room : spare_) bytes += room.capacity();
  return bytes;
}

void RepeatedBodySteps::Forget(btRigidBody& body) {
  const int slot = TrackSlot(body);
  if (slot < 0) return;
  Pay(tracks_[slot]);
  Restart(tracks_[slot]);
  freeTracks_.push_back(slot);
  trackBodies_[static_cast<size_t>(slot)] = nullptr;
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
  keys_.clear();
  if (!enabled_) return;
  ++clock_;
  // Each body's track is read ahead of it: tracks lie apart from the bodies.
  constexpr int kTrackAhead = 4;
  for (int i = 0; i < bodies.size(); ++i) {
    if (i + kTrackAhead < bodies.size()) {
      const int ahead = TrackSlot(*bodies[i + kTrackAhead]);
      if (ahead >= 0) ReadAhead(&tracks_[static_cast<size_t>(ahead)], sizeof(Track));
    }
    btRigidBody& body = *bodies[i];
    if (!Qualifies(body)) continue;
    // A body fast enough for a swept look-ahead meets whatever lies in its way, near or
    // far, so what it does depends on more than its own state. Where it would go is
    // worked out as integration works it out.
    if (continuous && body.getCcdSquareMotionThreshold() != 0) {
      const btVector3& from = body.getWorldTransform().getOrigin();
      const btVector3 to = from + body.getLinearVelocity() * timeStep;
      if (body.getCcdSquareMotionThreshold() < (to - from).length2()) continue;
    }
    const int slot = TrackOf(body);
    const Track& track = tracks_[slot];
    if (track.restingUntil > clock_) continue;
    if (track.last >= 0) ReadAhead(&track.next[static_cast<size_t>(track.last)]);
    pendingOfTrack_[slot] = static_cast<int>(pending_.size());
    const auto uid = static_cast<size_t>(body.getBroadphaseHandle()->m_uniqueId);
    if (uid >= pendingOfProxy_.size()) pendingOfProxy_.resize(uid + 1, -1);
    pendingOfProxy_[uid] = static_cast<int>(pending_.size());
    Pending p;
    p.body = &body;
    p.track = slot;
    p.deactivationTime = body.getDeactivationTime();
    pending_.push_back(p);
  }
  // A body gone to sleep starts its round afresh when it wakes, and gives up its place
  // meanwhile. Going through the places rather than the bodies leaves asleep bodies
  // unread past the first look, which a sleeping world mostly is.
  for (size_t slot = 0; slot < trackBodies_.size(); ++slot) {
    btRigidBody* body = trackBodies_[slot];
    if (body && pendingOfTrack_[slot] < 0 && !body->isActive()) Forget(*body);
  }
  if (pending_.empty()) {
    PayAllButHandedBack();
    return;
  }

  // A pair with a body that Bullet steps, or one whose contact algorithm is still to be
  // made, ties the body's step to more than its own state. Pairs are told apart by
  // their proxies' numbers first, which saves reaching into every object of the world.
  btBroadphasePairArray& array = pairs.getOverlappingPairArray();
  auto pendingOfProxy = [this](const btBroadphaseProxy* proxy) {
    const auto uid = static_cast<size_t>(proxy->m_uniqueId);
    return uid < pendingOfProxy_.size() ? pendingOfProxy_[uid] : -1;
  };
  for (int i = 0; i < array.size(); ++i) {
    const btBroadphasePair& pair = array[i];
    const int pa = pendingOfProxy(pair.m_pProxy0);
    const int pb = pendingOfProxy(pair.m_pProxy1);
    if (pa < 0 && pb < 0) continue;
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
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
  // Each body's manifolds side by side, in the dispatcher's order.
  for (const auto& [self, m] : owned_) ++pending_[self].manifoldCount;
  size_t placed = 0;
  for (Pending& p : pending_) {
    p.firstManifold = placed;
    placed += p.manifoldCount;
    p.manifoldCount = 0;
  }
  manifolds_.resize(placed);
  for (const auto& [self, m] : owned_) {
    Pending& p = pending_[self];
    manifolds_[p.firstManifold + p.manifoldCount++] = m;
  }

  // The kept states are many and spread over memory: the search reads ahead, from
  // what each body met after its last state, while it works on earlier bodies: where
  // that state is kept while the bodies are gathered and sorted out, then, a few bodies
  // ahead, the state itself.
  for (Pending& p : pending_) {
    if (p.dropped) continue;
    const Track& track = tracks_[p.track];
    if (track.last < 0 || track.lastStep + 1 != clock_) continue;
    p.chainFrom = track.last;
    const Link& link = track.next[static_cast<size_t>(p.chainFrom)];
    if (link.state < 0) continue;
    p.predicted = &track.entries[static_cast<size_t>(link.state)];
    p.follows = link.follows == kFollows;
  }
  constexpr size_t kEntryAhead = 8;
  constexpr size_t kBytesAhead = 4;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (i + kEntryAhead < pending_.size() && pending_[i + kEntryAhead].predicted)
      ReadAhead(pending_[i + kEntryAhead].predicted, sizeof(Entry));
    if (i + kBytesAhead < pending_.size()) ReadAheadState(pending_[i + kBytesAhead]);
    Pending& p = pending_[i];
    if (p.dropped) continue;
    Track& track = tracks_[p.track];
    int found = -1;
    if (Sealed(track, p)) {
      // Nothing writes a manifold between steps, and Bullet leaves those of a body it
      // passes over alone: these still hold the points the last hand-back put there,
      // which the state that came next last time is known to start from. The rest of
      // the state is compared byte for byte.
      Key(p, false);
      const int next = track.next[static_cast<size_t>(p.chainFrom)].state;
      const Entry& e = track.entries[static_cast<size_t>(next)];
      if (e.headSize == p.headSize &&
          std::memcmp(e.bytes.data(), keys_.data() + p.keyAt, p.headSize) == 0)
        found = next;
      keys_.resize(p.keyAt);
    }
    if (found < 0) {
      // Only a state met for the first time needs its bytes after the step, to be kept:
      // the room of a known one is taken again by the next body, so it stays in cache.
      Pay(track);
      Key(p, true);
      found = Find(track, p);
      if (found < 0) {
        // A body whose every kept state went by unused is on no round: it is left to
        // Bullet for a while, longer each time, instead of being written out and kept
        // at every step for nothing.
        if (++track.missesInARow >= kMissesBeforeRest) {
          track.missesInARow = 0;
          track.rest = std::min(track.rest == 0 ? kFirstRest : track.rest * 2, kLongestRest);
          track.restingUntil = clock_ + track.rest;
        }
        continue;
      }
      Follow(track, p, found);
      keys_.resize(p.keyAt);
    }
    const auto at = static_cast<size_t>(found);
    p.hit = &track.entries[at];
    track.missesInARow = 0;
    track.rest = 0;
    track.lastUse[at] = clock_;
    track.last = found;
    track.lastStep = clock_;
    // Asleep for the rest of the step, Bullet neither collides, solves nor integrates it,
    // and nothing reads it or its manifolds with static ground before bodies are
    // integrated: they take their pose after the solver, and what the step leaves in
    // the manifolds, now, while they are still in cache.
    p.body->setActivationState(ISLAND_SLEEPING);
    p.body->setWorldTransform(p.hit->outcome.solved);
    const bool owe = MayOwe(p);
    WriteContacts(*p.hit, manifolds_.data() + p.firstManifold, p.manifoldCount, !owe);
    if (owe) Owe(track, p.track, found);
    Seal(track, p);
  }
  PayAllButHandedBack();
  SetOwedFilter();
}

bool RepeatedBodySteps::MayOwe(const Pending& p) const {
  return contactsOwed_ && p.manifoldCount <= kSealedManifolds;
}

void RepeatedBodySteps::ReadAheadState(const Pending& ahead) const {
  const Entry* e = ahead.predicted;
  if (!e) return;
  ReadAhead(e->bytes.data(), ahead.follows ? e->headSize : e->keySize);
  // Handed back from the points of the step before, it owes its manifolds the new
  // points instead of writing them, and needs only how many there are.
  if (ahead.follows && MayOwe(ahead)) {
    ReadAhead(e->bytes.data() + e->keySize);
    return;
  }
  ReadAhead(e->bytes.data() + e->keySize, e->bytes.size() - e->keySize);
  // Its manifolds are written when it is handed back.
  for (size_t m = 0; m < ahead.manifoldCount; ++m)
    WriteAhead(&manifolds_[ahead.firstManifold + m]->getContactPoint(0),
               sizeof(btManifoldPoint) * MANIFOLD_CACHE_SIZE);
}

void RepeatedBodySteps::PayAllButHandedBack() {
  // What a body not handed back on this step is owed is written before Bullet or
  // anything else reads its manifolds.
  for (size_t i = owing_.size(); i-- > 0;) {
    Track& t = tracks_[static_cast<size_t>(owing_[i])];
    if (t.lastStep != clock_) Pay(t);
  }
}

void RepeatedBodySteps::SetOwedFilter() {
  owedFilter_.assign(kOwedFilterBits / 64, 0);
  for (int slot : owing_) {
    const Track& t = tracks_[static_cast<size_t>(slot)];
    for (size_t k = 0; k < t.sealedCount; ++k) {
      const size_t bit = OwedFilterBit(t.sealed[k]);
      owedFilter_[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
}

void RepeatedBodySteps::Key(Pending& p, bool withPoints) {
  const btRigidBody& body = *p.body;
  const btPersistentManifold* const* manifolds = manifolds_.data() + p.firstManifold;
  const size_t count = p.manifoldCount;
  size_t room = kBodyKeyBytes;
  for (size_t i = 0; i < count; ++i)
    room +=
        kManifoldKeyBytes + kPointKeyBytes * static_cast<size_t>(manifolds[i]->getNumContacts());
  p.keyAt = keys_.size();
  keys_.resize(p.keyAt + room);
  KeyWriter h(keys_.data() + p.keyAt);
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
  h.Int(body.hasAnisotropicFriction() ? 1 : 0);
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
    h.Int(m.getBody0() == &body ? 1 : 0);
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
  }
  // The contact points come last, so that the rest can be compared on its own.
  p.headSize = static_cast<size_t>(h.end() - (keys_.data() + p.keyAt));
  if (withPoints) {
    for (size_t i = 0; i < count; ++i)
      for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
        h.Point(manifolds[i]->getContactPoint(j));
  }
  p.keySize = static_cast<size_t>(h.end() - (keys_.data() + p.keyAt));
  keys_.resize(p.keyAt + p.keySize);
}

bool RepeatedBodySteps::Sealed(const Track& track, const Pending& p) const {
  if (p.chainFrom < 0 || track.sealedStep + 1 != clock_) return false;
  const auto from = static_cast<size_t>(p.chainFrom);
  if (track.next[from].state < 0 || track.next[from].follows != kFollows) return false;
  if (p.manifoldCount != track.sealedCount) return false;
  for (size_t i = 0; i < p.manifoldCount; ++i) {
    const btPersistentManifold* m = manifolds_[p.firstManifold + i];
    if (m != track.sealed[i] || m->getNumContacts() != track.sealedContacts[i]) return false;
  }
  return true;
}

bool RepeatedBodySteps::PointsFollow(const Entry& before, const Pending& p) {
  // What the step before left in the manifolds, written out as this state's points are.
  if (before.manifolds != p.manifoldCount) return false;
  const unsigned char* at = before.bytes.data() + before.keySize;
  const unsigned char* points = at + sizeof(int) * p.manifoldCount;
  const unsigned char* end = before.bytes.data() + before.bytes.size();
  size_t total = 0;
  for (size_t i = 0; i < p.manifoldCount; ++i) {
    int contacts = 0;
    std::memcpy(&contacts, at + sizeof(int) * i, sizeof contacts);
    if (contacts != manifolds_[p.firstManifold + i]->getNumContacts()) return false;
    total += static_cast<size_t>(contacts);
  }
  if (points + total * sizeof(btManifoldPoint) != end) return false;
  scratch_.resize(total * kPointKeyBytes);
  KeyWriter h(scratch_.data());
  for (size_t k = 0; k < total; ++k) {
    btManifoldPoint point;
    std::memcpy(static_cast<void*>(&point), points + k * sizeof point, sizeof point);
    h.Point(point);
  }
  const auto written = static_cast<size_t>(h.end() - scratch_.data());
  if (written != p.keySize - p.headSize) return false;
  return written == 0 ||
         std::memcmp(scratch_.data(), keys_.data() + p.keyAt + p.headSize, written) == 0;
}

void RepeatedBodySteps::Follow(Track& track, const Pending& p, int found) {
  if (p.chainFrom < 0) return;
  const auto from = static_cast<size_t>(p.chainFrom);
  Link& link = track.next[from];
  if (link.state == found && link.follows != kUnknown) return;
  link.state = found;
  link.follows = PointsFollow(track.entries[from], p) ? kFollows : kDiffers;
}

void RepeatedBodySteps::Seal(Track& track, const Pending& p) {
  if (p.manifoldCount > kSealedManifolds) {
    track.sealedStep = 0;
    return;
  }
  track.sealedStep = clock_;
  track.sealedCount = p.manifoldCount;
  for (size_t i = 0; i < p.manifoldCount; ++i) {
    track.sealed[i] = manifolds_[p.firstManifold + i];
    track.sealedContacts[i] = track.sealed[i]->getNumContacts();
  }
}

void RepeatedBodySteps::Interrupt() {
  WriteOwedContacts();
  ++clock_;
}

void RepeatedBodySteps::SetContactsOwed(bool owed) {
  if (!owed) WriteOwedContacts();
  contactsOwed_ = owed;
}

void RepeatedBodySteps::Owe(Track& track, int slot, int entry) {
  track.owed = entry;
  if (track.owedAt >= 0) return;
  track.owedAt = static_cast<int>(owing_.size());
  owing_.push_back(slot);
}

void RepeatedBodySteps::Pay(Track& track) {
  if (track.owed < 0) return;
  WriteContacts(track.entries[static_cast<size_t>(track.owed)], track.sealed, track.sealedCount,
                true);
  track.owed = -1;
  const auto at = static_cast<size_t>(track.owedAt);
  const int moved = owing_.back();
  owing_[at] = moved;
  tracks_[static_cast<size_t>(moved)].owedAt = static_cast<int>(at);
  owing_.pop_back();
  track.owedAt = -1;
}

void RepeatedBodySteps::WriteOwedContacts() {
  while (!owing_.empty()) Pay(tracks_[static_cast<size_t>(owing_.back())]);
}

void RepeatedBodySteps::ManifoldLeaving(const btPersistentManifold& manifold) {
  // Points are owed only from one step's hand-back to the next, when the filter is set
  // afresh: a manifold whose bit is clear is owed nothing. The few others are looked for
  // among those owed.
  if (owing_.empty()) return;
  const size_t bit = OwedFilterBit(&manifold);
  if (!(owedFilter_[bit / 64] >> (bit % 64) & 1)) return;
  for (size_t i = owing_.size(); i-- > 0;) {
    Track& t = tracks_[static_cast<size_t>(owing_[i])];
    for (size_t k = 0; k < t.sealedCount; ++k)
      if (t.sealed[k] == &manifold) {
        Pay(t);
        break;
      }
  }
}

bool RepeatedBodySteps::SameBytes(const Entry& e, const Pending& p) const {
  return e.keySize == p.keySize &&
         std::memcmp(e.bytes.data(), keys_.data() + p.keyAt, p.keySize) == 0;
}

bool RepeatedBodySteps::Matches(const Track& track, int entry, const Pending& p) const {
  const auto i = static_cast<size_t>(entry);
  return track.hashes[i] == p.hash && SameBytes(track.entries[i], p);
}

int RepeatedBodySteps::Find(Track& track, Pending& p) const {
  // A body going round its states meets them in the same order each time, so the
  // state that came next last time is compared byte for byte before any hashing.
  if (p.chainFrom >= 0) {
    const int next = track.next[static_cast<size_t>(p.chainFrom)].state;
    if (next >= 0 && SameBytes(track.entries[static_cast<size_t>(next)], p)) return next;
  }
  p.hash = QuickHash(keys_.data() + p.keyAt, p.keySize);
  for (size_t i = 0; i < track.hashes.size(); ++i)
    if (Matches(track, static_cast<int>(i), p)) return static_cast<int>(i);
  return -1;
}

bool RepeatedBodySteps::Replayed(const btRigidBody& body) const {
  const int p = PendingOf(body);
  return p >= 0 && pending_[p].hit != nullptr;
}

void RepeatedBodySteps::AfterSolve() {
  for (Pending& p : pending_)
    if (!p.dropped && !p.hit) p.solved = p.body->getWorldTransform();
}

void RepeatedBodySteps::Integrated(btRigidBody& body) {
  // Bodies are integrated in the order they were chosen in: what the ones a few ahead
  // take is read while this one is set.
  constexpr size_t kAhead = 4;
  const auto at = static_cast<size_t>(PendingOf(body));
  if (at + kAhead < pending_.size()) {
    if (const Entry* next = pending_[at + kAhead].hit) ReadAhead(&next->outcome, sizeof(Outcome));
  }
  const Outcome& o = pending_[at].hit->outcome;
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
    pendingOfProxy_[static_cast<size_t>(p.body->getBroadphaseHandle()->m_uniqueId)] = -1;
  }
  pending_.clear();
}

void RepeatedBodySteps::WriteContacts(const Entry& e, btPersistentManifold* const* manifolds,
                                      size_t count, bool pointsToo) const {
  const unsigned char* at = e.bytes.data() + e.keySize;
  const unsigned char* points = at + sizeof(int) * count;
  for (size_t i = 0; i < count; ++i) {
    btPersistentManifold& m = *manifolds[i];
    int contacts = 0;
    std::memcpy(&contacts, at + sizeof(int) * i, sizeof contacts);
    m.setNumContacts(contacts);
    if (!pointsToo) continue;
    for (int j = 0; j < contacts; ++j) {
      btManifoldPoint& slot = m.getContactPoint(j);
      void* user = slot.m_userPersistentData;
      std::memcpy(static_cast<void*>(&slot), points, sizeof slot);
      points += sizeof slot;
      slot.m_userPersistentData = user;
    }
  }
}

void RepeatedBodySteps::Replay(Pending& p, btScalar timeStep) {
  const Outcome& o = p.hit->outcome;
  btRigidBody& body = *p.body;
  body.setActivationState(ACTIVE_TAG);
  body.setLinearVelocity(o.linearVelocity);
  body.setAngularVelocity(o.angularVelocity);
  // The sleep clock as it was when the step began, advanced as the step would have.
  body.setDeactivationTime(p.deactivationTime);
  physics_internal::UpdateActivationAtStepEnd(body, timeStep);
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
  size_t at = track.entries.size();
  if (at == 0) {
    // Room for the whole round at once: growing it state by state moves every kept state.
    track.entries.reserve(kStatesPerBody);
    track.hashes.reserve(kStatesPerBody);
    track.lastUse.reserve(kStatesPerBody);
    track.next.reserve(kStatesPerBody);
  }
  if (at < kStatesPerBody) {
    track.entries.emplace_back();
    if (!spare_.empty()) {
      track.entries.back().bytes = std::move(spare_.back());
      spare_.pop_back();
    }
    track.hashes.push_back(0);
    track.lastUse.push_back(0);
    track.next.emplace_back();
  } else {
    at = static_cast<size_t>(std::min_element(track.lastUse.begin(), track.lastUse.end()) -
                             track.lastUse.begin());
    // States that were followed by the one given up are followed by something new.
    for (size_t i = 0; i < track.next.size(); ++i)
      if (track.next[i].state == static_cast<int>(at)) track.next[i].follows = kUnknown;
  }
  Entry* e = &track.entries[at];
  track.hashes[at] = p.hash;
  track.lastUse[at] = clock_;
  size_t points = 0;
  for (size_t i = 0; i < p.manifoldCount; ++i)
    points += static_cast<size_t>(manifolds_[p.firstManifold + i]->getNumContacts());
  e->keySize = p.keySize;
  e->headSize = p.headSize;
  e->manifolds = p.manifoldCount;
  e->bytes.resize(p.keySize + sizeof(int) * p.manifoldCount + sizeof(btManifoldPoint) * points);
  unsigned char* to = e->bytes.data();
  std::memcpy(to, keys_.data() + p.keyAt, p.keySize);
  to += p.keySize;
  for (size_t i = 0; i < p.manifoldCount; ++i) {
    const int contacts = manifolds_[p.firstManifold + i]->getNumContacts();
    std::memcpy(to, &contacts, sizeof contacts);
    to += sizeof contacts;
  }
  for (size_t i = 0; i < p.manifoldCount; ++i) {
    const btPersistentManifold& m = *manifolds_[p.firstManifold + i];
    for (int j = 0; j < m.getNumContacts(); ++j) {
      std::memcpy(to, static_cast<const void*>(&m.getContactPoint(j)), sizeof(btManifoldPoint));
      to += sizeof(btManifoldPoint);
    }
  }
  track.next[at] = Link{};
  if (p.chainFrom >= 0 && static_cast<size_t>(p.chainFrom) != at) {
    track.next[static_cast<size_t>(p.chainFrom)] = Link{static_cast<int>(at), kUnknown};
  }
  track.last = static_cast<int>(at);
  track.lastStep = clock_;
  Outcome& o = e->outcome;
  o.solved = p.solved;
  o.pose = body.getWorldTransform();
  o.linearVelocity = body.getLinearVelocity();
  o.angularVelocity = body.getAngularVelocity();
  o.hitFraction = body.getHitFraction();
  ++recordedSteps_;
}

}  // namespace eng
