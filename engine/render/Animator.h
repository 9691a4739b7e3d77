#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

// Stands in for a state-machine animator: it keeps the parameters, the triggers and
// each layer's current state, and records every request, which is what the game and
// its tests depend on. No clips are sampled; the renderer reads the state to pose
// the object. While disabled its states stop where they are.
class Animator : public Component {
 public:
  struct StateInfo {
    std::string name;
    float startNormalizedTime = 0;  // where in its cycle the state was (re)started
    float timeInState = 0;          // seconds played since then, times `speed`
  };
  struct Call {
    enum class Kind { SetInteger, SetTrigger, ResetTrigger, Play };
    Kind kind;
    std::string name;
    int intValue = 0;
    int layer = 0;
    float normalizedTime = 0;
  };

  const char* TypeName() const override { return "Animator"; }
  void Visit(FieldVisitor& v) override;

  std::string controller;    // resource path of the authored state machine
  std::string defaultState;  // layer 0's state before anything is played
  float speed = 1;

  void SetInteger(const std::string& name, int value);
  // Unset parameters read as 0.
  int GetInteger(const std::string& name) const;
  // A trigger stays set until ResetTrigger.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;

  // Restarts stateName on layer (a negative layer means layer 0) at normalizedTime.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
  StateInfo GetCurrentStateInfo(int layer = 0) const;
  const std::string& currentState() const;

  const std::vector<Call>& history() const { return history_; }

  void Update() override;

 private:
  StateInfo& Layer(int layer);

  std::map<std::string, int> integers_;
  std::map<std::string, bool> triggers_;
  std::map<int, StateInfo> layers_;
  std::vector<Call> history_;
};

}  // namespace eng
