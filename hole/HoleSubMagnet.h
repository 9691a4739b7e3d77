#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

class Hole;

// A second magnet volume on the hole: it hands every obstacle it touches to the
// hole's magnet, whatever the obstacle's level. Its end collider reaches behind
// the hole and is switched on only for the glide to the end point.
class HoleSubMagnet : public eng::Component {
 public:
  const char* TypeName() const override { return "HoleSubMagnet"; }
  void Visit(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;

  eng::Ref<Hole> hole;
  eng::Ref<eng::Collider> endCollider;

 private:
  void OnStateChanged();

  eng::Subscription stateSubscription_;
};
