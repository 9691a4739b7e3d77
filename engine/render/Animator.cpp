/*
 * Keeps named parameters and per-layer states in maps, and appends each set, reset and play
 * request to a history. Play replaces a layer's state outright, and Update then adds scaled frame
 * time to each layer that exists. Layers come into being on first use; the const getters answer
 * for a missing one without creating it.
 */
#include "engine/render/Animator.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Time.h"

namespace eng {

void Animator::Visit(FieldVisitor& v) {
  v.Field("controller", controller);
  v.Field("defaultState", defaultState);
  v.Field("speed", speed);
}

void Animator::SetInteger(const std::string& name, int value) {
  integers_[name] = value;
  history_.push_back({Call::Kind::SetInteger, name, value});
}

int Animator::GetInteger(const std::string& name) const {
  auto it = integers_.find(name);
  return it == integers_.end() ? 0 : it->second;
}

void Animator::SetTrigger(const std::string& name) {
  triggers_[name] = true;
  history_.push_back({Call::Kind::SetTrigger, name});
}

void Animator::ResetTrigger(const std::string& name) {
  triggers_[name] = false;
  history_.push_back({Call::Kind::ResetTrigger, name});
}

bool Animator::IsTriggerSet(const std::string& name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}

// Only a newly made layer 0 takes defaultState, so changing defaultState later does not rename a
// layer 0 that already exists.
Animator::StateInfo& Animator::Layer(int layer) {
  auto [it, added] = layers_.try_emplace(layer);
  if (added && layer == 0) it->second.name = defaultState;
  return it->second;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (layer < 0) layer = 0;
  Layer(layer) = StateInfo{stateName, normalizedTime, 0};
  history_.push_back({Call::Kind::Play, stateName, 0, layer, normalizedTime});
}

Animator::StateInfo Animator::GetCurrentStateInfo(int layer) const {
  auto it = layers_.find(layer);
  if (it != layers_.end()) return it->second;
  return layer == 0 ? StateInfo{defaultState} : StateInfo{};
}

const std::string& Animator::currentState() const {
  auto it = layers_.find(0);
  return it != layers_.end() ? it->second.name : defaultState;
}

void Animator::Update() {
  const float dt = time().deltaTime * speed;
  // Creates layer 0 if nothing was played yet, so the default state gathers time as well.
  Layer(0);
  for (auto& [layer, state] : layers_) state.timeInState += dt;
}

ENG_REGISTER_COMPONENT(Animator)

}  // namespace eng
