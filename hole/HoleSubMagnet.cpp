#include "hole/HoleSubMagnet.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/physics/Collider.h"
#include "game/GameManager.h"
#include "hole/Hole.h"
#include "obstacles/Obstacle.h"

void HoleSubMagnet::Visit(eng::FieldVisitor& v) {
  v.Field("hole", hole);
  v.Field("endCollider", endCollider);
}

// Off from creation: the physics of a new stage's first frame runs before any
// first-frame set-up, and the end collider must not reach behind the hole then.
void HoleSubMagnet::Awake() {
  if (eng::Collider* c = endCollider.Get()) c->SetEnabled(false);
}

void HoleSubMagnet::Start() {
  if (eng::Collider* c = endCollider.Get()) c->SetEnabled(false);
  if (GameManager* gm = GameManager::Instance)
    stateSubscription_ = gm->OnChangeState.Subscribe([this] { OnStateChanged(); });
}

void HoleSubMagnet::OnDestroy() {
  stateSubscription_.Release();
}

void HoleSubMagnet::OnStateChanged() {
  if (GameManager::Instance->State() != GameState::END) return;
  if (eng::Collider* c = endCollider.Get()) c->SetEnabled(true);
}

void HoleSubMagnet::OnTriggerEnter(eng::Collider& other) {
  Hole* h = hole.Get();
  Obstacle* obs = other.gameObject().GetComponent<Obstacle>();
  if (h && obs) h->AddMagnet(obs);
}

void HoleSubMagnet::OnTriggerStay(eng::Collider& other) {
  Hole* h = hole.Get();
  Obstacle* obs = other.gameObject().GetComponent<Obstacle>();
  if (!h || !obs) return;
  // What the hole has passed is carried along so the end magnet can still reach it.
  if (obs->transform().position().z < h->transform().position().z)
    obs->transform().SetParent(h->transform().parent(), true);
}

ENG_REGISTER_COMPONENT(HoleSubMagnet)
