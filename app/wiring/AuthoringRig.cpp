/*
 * Makes a working game manager from the tuning stored in the game scene, then uses it to label a
 * stage's end points. Create copies the manager's plain values into a one-object template and
 * instantiates it in the caller's scene. LabelEndPoints then sizes the gauges for the stage and
 * has the stage's simulator write the labels, in that order, because the labels depend on the
 * gauges.
 */
#include "app/wiring/AuthoringRig.h"

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/GameManager.h"
#include "stage/StageSimulator.h"

namespace {

constexpr const char* kGameScene = "Scenes/Game";
constexpr const char* kManagerType = "GameManager";

// Searches depth first, an object's own components before its children. The result points into the
// given JSON, which must stay loaded while it is used.
const eng::Json* FindManager(const eng::Json& object) {
  if (auto cs = object.find("components"); cs != object.end() && cs->is_array())
    for (const eng::Json& c : *cs)
      if (c.is_object() && c.value("type", "") == kManagerType) return &c;
  if (auto ch = object.find("children"); ch != object.end() && ch->is_array())
    for (const eng::Json& child : *ch)
      if (const eng::Json* found = FindManager(child)) return found;
  return nullptr;
}

}  // namespace

GameManager* AuthoringRig::Create(eng::Scene& scene, std::string& error) {
  auto game = eng::Resources::Load<eng::Template>(kGameScene);
  if (!game) {
    error = eng::Resources::LastError();
    return nullptr;
  }
  const eng::Json* manager = nullptr;
  if (auto objects = game->json().find("objects");
      objects != game->json().end() && objects->is_array())
    for (const eng::Json& root : *objects)
      if ((manager = FindManager(root))) break;
  if (!manager) {
    error = game->source() + ": no GameManager in the game scene";
    return nullptr;
  }
  // References into the game scene (camera, overlay, fade panel) have nothing to
  // point at here; the tuning is all the commands read.
  eng::Json component = eng::Json::object();
  // Drops top-level strings and nulls but keeps numbers, booleans, arrays and objects. The type is
  // a string too, so it is lost here and put back below.
  for (auto it = manager->begin(); it != manager->end(); ++it)
    if (!it->is_string() && !it->is_null()) component[it.key()] = *it;
  component["type"] = kManagerType;
  eng::Json object = {{"name", "Game Manager"}, {"components", eng::Json::array({component})}};
  try {
    // Carries the game scene's source name, so a parse error points to the scene whose values were
    // copied.
    auto tmpl = eng::Template::Parse(object.dump(), game->source());
    return eng::Instantiate(scene, *tmpl)->GetComponent<GameManager>();
  } catch (const eng::TemplateError& e) {
    error = e.what();
    return nullptr;
  }
}

// A stage without a simulator is treated as start level 0 and normal difficulty. The stage, level
// and starting maxima are set before CalcSubLevel runs.
void AuthoringRig::SizeGauges(GameManager& gm, eng::GameObject& stage) {
  const StageSimulator* settings = stage.GetComponent<StageSimulator>();
  gm.stageObject.Reset(&stage);
  gm.holeLevel = settings ? settings->StartLevel() : 0;
  gm.holeSubLevelScaleFactorOrig = gm.holeSubLevelScaleFactor;
  gm.holeSubLevelMaxValue = {1, 1, 1};
  gm.CalcSubLevel(settings ? settings->Difficulty() : StageDifficulty::NORMAL);
}

std::vector<std::string> AuthoringRig::LabelEndPoints(GameManager& gm, eng::GameObject& stage) {
  auto* sim = stage.GetComponent<StageSimulator>();
  // Returns before the manager is touched, so its earlier state survives this failure.
  if (!sim) return {stage.Path() + ": no StageSimulator on the root"};
  SizeGauges(gm, stage);
  std::vector<std::string> problems = sim->ChangeEndCanvas();
  // The stage may go before the rig does; a dangling stage reference would outlive it.
  gm.stageObject.Reset();
  return problems;
}
