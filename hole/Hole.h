#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/core/Transform.h"
#include "hole/HolePit.h"
#include "hole/KeyframeCurve.h"
#include "hole/LevelUpPull.h"

namespace eng {
class Collider;
class Image;
class MeshCollider;
class PolygonCollider2D;
class Renderer;
class Mesh;
}  // namespace eng

class GroundControl;
class HoleTrigger;
class Obstacle;
class VeerManualTranslate;

// The player's hole. The ground exists twice: obstacles away from the hole stand on
// the real ground, and an obstacle that comes over the hole is switched onto a
// generated copy of the ground with a hole-shaped cut-out that rides with the
// hole, so it drops where the cut-out is. A magnet pulls captured obstacles in,
// spending their mass as a budget so they are swallowed in bounded time.
class Hole : public eng::Component {
 public:
  static constexpr float magnetForce = 300;
  static constexpr float kMagnetInterval = 0.1f;
  // Resizes shorter than this are applied at once.
  static constexpr float kShortestResize = 0.1f;
  static constexpr const char* kMainColor = "_MainColor";

  const char* TypeName() const override { return "Hole"; }
  void Visit(eng::FieldVisitor& v) override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  // Moves the move parent by translation, in its own axes (Self) or world axes.
  void Move(const eng::Vec3& translation, eng::Space relative);

  void MakeHoleMesh();
  // Applies a hole size: flat on the hole (its trigger, cut-out and colliders widen
  // without thickening), the missing height on the model's parent.
  void HoleRescale(float time, float scale);
  void AddMagnet(Obstacle* obs);
  void MagnetEffect(float time);
  void ScaleUILevelUp(float time);
  // Draws the opening swelling past its size and settling back over the level-up's
  // pull; what falls in is unchanged.
  void LevelUpSwell(const LevelUpPull& pull);
  void HitEffect();

  GroundControl* GetGroundGenerator() const;
  VeerManualTranslate* GetVeerTouch() const;
  HoleTrigger* GetHoleTrigger() const;

  eng::Ref<eng::PolygonCollider2D> hole2DCollider;
  eng::Ref<eng::PolygonCollider2D> ground2DCollider;
  eng::Ref<eng::MeshCollider> generatedMeshCollider;
  eng::Ref<GroundControl> groundGenerate;
  eng::Ref<eng::Collider> triggerCollider;
  eng::Ref<eng::GameObject> moveParent;
  // Bit n selects physics layer n.
  int obstacleLayer = 0;
  eng::Ref<eng::GameObject> obstacleRoot;
  KeyframeCurve resizeCurve = KeyframeCurve::Linear();
  eng::Ref<eng::GameObject> modelParent;
  eng::Ref<VeerManualTranslate> veerTouch;
  eng::Ref<HoleTrigger> holeTrigger;
  eng::Color hitColor{1, 0, 0, 1};
  eng::Ref<eng::Renderer> modelRenderer;
  eng::Color defaultColor = eng::Color::White();
  eng::SequenceHandle hitEffectSequence;
  eng::Ref<eng::GameObject> scaleUIParent;
  eng::Ref<eng::Image> scaleUIFill;
  KeyframeCurve scaleUICurve = DefaultPulse();
  eng::SequenceHandle scaleUISequence;
  std::shared_ptr<const eng::Mesh> generatedMesh;
  std::vector<eng::Ref<Obstacle>> magnetObject;
  eng::SequenceHandle reScaleSequence;

 private:
  static KeyframeCurve DefaultPulse();

  void IgnoreCutOutForObstacleLayers();
  void OnStateChanged();
  // Switches an obstacle's collider between the real ground and the cut-out one.
  void StandOnCutOut(eng::Collider& c, bool cutOut);
  void Capture(eng::Collider& c, Obstacle& obs);
  void Release(eng::Collider& c, Obstacle& obs);
  void TouchTranslating(Obstacle& obs, int holeLevel);
  void Pull(Obstacle& obs, float time);
  void ApplySize(float scale);
  // Colours the size indicator by level and returns its fill for the current gauge.
  float ShowIndicatorLevel();
  void SetModelColor(const eng::Color& color);

  eng::Sequence MagnetLoop();
  eng::Sequence ReScale(float duration, float scale);
  eng::Sequence PulseIndicator(float duration);
  eng::Sequence Swell(LevelUpPull pull);
  eng::Sequence Flash(int count, float interval);
  eng::Sequence TipOver(eng::Ref<Obstacle> obs, float duration, float angle);

  eng::Subscription stateSubscription_;
  HolePit pit_;
  eng::SequenceHandle swellSequence_;
  // The model's own scale, which the swell widens.
  eng::Vec3 modelScale_{1, 1, 1};
};
