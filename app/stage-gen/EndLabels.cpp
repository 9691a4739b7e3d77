/*
 * Labels a stage's end points by bringing the stage to life in a temporary scene with the game
 * tuning, letting AuthoringRig write the labels, and saving the result back to JSON. Failures
 * surface as a TemplateError naming the source.
 */
#include "app/stage-gen/EndLabels.h"

#include "app/wiring/AuthoringRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/GameManager.h"

namespace {

// A stage is known by a StageSimulator among its root's own components; children are not searched.
bool IsStage(const eng::Json& json) {
  if (auto cs = json.find("components"); cs != json.end() && cs->is_array())
    for (const eng::Json& c : *cs)
      if (c.is_object() && c.value("type", "") == "StageSimulator") return true;
  return false;
}

}  // namespace

eng::Json EndLabels::Apply(const eng::Json& json, const std::string& source) {
  // Other templates pass through unchanged and need no tuning.
  if (!IsStage(json)) return json;
  eng::Scene scene;
  std::string error;
  GameManager* gm = AuthoringRig::Create(scene, error);
  if (!gm) throw eng::TemplateError(source + ": the end labels need the game tuning: " + error);
  // Awake, as stage preparation has it: the obstacle registry that sizes the gauges
  // fills itself when the stage wakes.
  eng::GameObject* stage =
      eng::Instantiate(scene, *eng::Template::Parse(eng::TemplateText(json), source));
  const auto problems = AuthoringRig::LabelEndPoints(*gm, *stage);
  // Only the first problem is reported, and nothing is saved.
  if (!problems.empty()) throw eng::TemplateError(source + ": " + problems.front());
  return eng::SaveTemplate(*stage);
}
