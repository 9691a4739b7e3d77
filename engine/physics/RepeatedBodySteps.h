#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace eng {

// A body resting on static ground that is nudged now and then (an obstacle's extra
// gravity every few steps, say) goes round the same few states for ever: the same
// pose, velocities and contacts come back, and Bullet works out the same step from
// them each time. For such a body this keeps what each step made of a state and, when
// the state comes back to the bit, hands Bullet's own answer back instead of letting it
// collide, solve and integrate the body again.
//
// Only a body alone with static colliders qualifies (its step then depends on nothing
// else in the world), whose every pair already has its contact algorithm, and which is
// fully awake; anything that differs by a bit (a push, a moved or reshaped collider, a
// change to the body's own settings) is a new state and is stepped by Bullet. A state is
// known when every input the step reads matches a kept one byte for byte. The one
// exception is a body handed back on the step before: nothing writes a manifold between
// steps and Bullet leaves alone those of a body it passes over, so its contact points
// are the ones the hand-back put there, and when the state that came next last time is
// known to start from those very points, only the rest of the state is compared.
// Where the world says before it empties or gives up a manifold, the points a hand-back
// leaves are owed rather than written: the next hand-back from those very points needs
// neither them nor the ones before, and the owed points are written only when something
// else is to read them (Bullet stepping the body, the body falling asleep or leaving, a
// collision pass without the hand-back, the manifold going). Who reads contact points
// outside a step first has them written with WriteOwedContacts.
// Contact point ages of a replayed body are left as they were: nothing reads them. A
// body that meets nothing but new states for a while is on no round, and is left to
// Bullet for a while before it is tried again.
//
// The owning world calls, within each step: Choose once the broadphase pairs are known,
// with the bodies awake when the step began, in the world's order
// (it puts the replayed bodies to sleep for the rest of the step, so that Bullet passes
// over them, and gives them their pose after the solver and their manifolds what the
// step leaves in them), AfterSolve before bodies are integrated (it notes where the
// others stand after the solver), Integrated at each replayed body's turn in the
// integration order, and Finish once the step is over; Interrupt after a collision pass
// without Choose.
class RepeatedBodySteps {
 public:
  void SetEnabled(bool enabled);

  void Choose(btAlignedObjectArray<btRigidBody*>& bodies, btOverlappingPairCache& pairs,
              btDispatcher& dispatcher, btScalar timeStep, bool continuous);
  void AfterSolve();
  bool Replayed(const btRigidBody& body) const;
  void Integrated(btRigidBody& body);
  void Finish(btScalar timeStep, bool continuous);
  void Forget(btRigidBody& body);
  // Whether the world says before a manifold is emptied or given up (ManifoldLeaving);
  // only then are contact points owed.
  void SetContactsOwed(bool owed);
  void ManifoldLeaving(const btPersistentManifold& manifold);
  void WriteOwedContacts();
  // A collision pass that hands nothing back may write any manifold: every round
  // starts afresh after it.
  void Interrupt();

  // Steps handed back and steps worked out by Bullet for bodies that qualified.
  uint64_t replayedSteps() const { return replayedSteps_; }
  uint64_t recordedSteps() const { return recordedSteps_; }
  // Bodies whose manifolds are owed contact points.
  size_t owingBodies() const { return owing_.size(); }
  // Memory taken by the kept states.
  size_t heldBytes() const;

 private:
  struct Outcome {
    btTransform solved = btTransform::getIdentity();  // after the solver, before integration
    btTransform pose = btTransform::getIdentity();
    btVector3 linearVelocity{0, 0, 0};
    btVector3 angularVelocity{0, 0, 0};
    btScalar hitFraction = 1;
  };
  // The state's bytes, then what the step left in its manifolds (per manifold, in the
  // order they were keyed, the number of contacts and then the points), in one block so
  // that a hand-back reads one run of memory.
  struct Entry {
    std::vector<unsigned char> bytes;
    size_t keySize = 0;
    size_t headSize = 0;  // the state's bytes before its contact points
    size_t manifolds = 0;
    Outcome outcome;
  };
  // At most this many manifolds of a body are followed from one step to the next.
  static constexpr size_t kSealedManifolds = 2;
  enum Follows : char { kUnknown, kFollows, kDiffers };
  struct Link {
    int state = -1;
    // Whether that state's contact points are the very ones this state's step left
    // behind, compared byte for byte when the two were first met one after the other.
    Follows follows = kUnknown;
  };
  // Hashes, ages and what came after each state apart from the states themselves, so
  // that a search reads little memory.
  struct Track {
    std::vector<Entry> entries;
    std::vector<uint64_t> hashes;
    std::vector<uint64_t> lastUse;
    std::vector<Link> next;  // what came after each state last time
    int last = -1;
    uint64_t lastStep = 0;
    // States met one after another without a known one among them, and the steps left
    // to Bullet because of it.
    size_t missesInARow = 0;
    uint64_t rest = 0;
    uint64_t restingUntil = 0;
    // The step whose hand-back last put contact points in these manifolds, and how many.
    uint64_t sealedStep = 0;
    size_t sealedCount = 0;
    btPersistentManifold* sealed[kSealedManifolds] = {};
    int sealedContacts[kSealedManifolds] = {};
    // The state whose outcome points the sealed manifolds are owed, and where the track
    // stands in the list of those owed.
    int owed = -1;
    int owedAt = -1;
  };
  struct Pending {
    btRigidBody* body = nullptr;
    int track = -1;
    size_t keyAt = 0;
    size_t keySize = 0;
    size_t headSize = 0;
    uint64_t hash = 0;  // worked out only when the state is searched for
    const Entry* hit = nullptr;
    int chainFrom = -1;                // the state of the step before, when that step was kept
    const Entry* predicted = nullptr;  // what came after it last time
    bool follows = false;              // and started from the points its step left
    size_t firstManifold = 0;
    size_t manifoldCount = 0;
    btScalar deactivationTime = 0;
    btTransform solved = btTransform::getIdentity();
    bool dropped = false;
  };

  int TrackOf(btRigidBody& body);
  void Restart(Track& track);
  int PendingOf(const btCollisionObject& o) const;
  bool Qualifies(const btRigidBody& body) const;
  void Key(Pending& p, bool withPoints);
  bool Sealed(const Track& track, const Pending& p) const;
  bool PointsFollow(const Entry& before, const Pending& p);
  void Follow(Track& track, const Pending& p, int found);
  void Seal(Track& track, const Pending& p);
  int Find(Track& track, Pending& p) const;
  bool SameBytes(const Entry& e, const Pending& p) const;
  bool Matches(const Track& track, int entry, const Pending& p) const;
  bool MayOwe(const Pending& p) const;
  void ReadAheadState(const Pending& ahead) const;
  void PayAllButHandedBack();
  void SetOwedFilter();
  void WriteContacts(const Entry& e, btPersistentManifold* const* manifolds, size_t count,
                     bool pointsToo) const;
  void Owe(Track& track, int slot, int entry);
  void Pay(Track& track);
  void Replay(Pending& p, btScalar timeStep);
  void Record(const Pending& p, bool continuous);

  bool enabled_ = true;
  bool contactsOwed_ = false;
  std::vector<int> owing_;            // tracks owed contact points
  std::vector<uint64_t> owedFilter_;  // a bit per hashed address of each manifold owed
  std::vector<Track> tracks_;
  std::vector<int> freeTracks_;
  std::vector<Pending> pending_;
  std::vector<btPersistentManifold*> manifolds_;
  std::vector<unsigned char> keys_;  // this step's new states, one after another
  std::vector<unsigned char> scratch_;
  // Room of states given up, taken again by new ones: bodies come and go all the time.
  std::vector<std::vector<unsigned char>> spare_;
  std::vector<std::pair<int, btPersistentManifold*>> owned_;
  std::vector<btRigidBody*> trackBodies_;  // whose each track is, or null
  std::vector<int> pendingOfTrack_;        // this step's entry in pending_ per track, or -1
  std::vector<int> pendingOfProxy_;        // the same by broadphase proxy number
  uint64_t clock_ = 0;
  uint64_t replayedSteps_ = 0;
  uint64_t recordedSteps_ = 0;
};

}  // namespace eng
