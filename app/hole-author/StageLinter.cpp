/*
 * Checks a stage or scene file and gathers its faults as text instead of stopping at the first.
 * The constructor does all the work: it parses the file, walks the JSON for unknown keys,
 * component types and fields, and builds a copy without the faulty parts. A scene file ends there.
 * A stage's copy is instantiated in a temporary scene, where its settings, gates and level counts
 * are checked on live objects. A separate listing supplies the files to check in stage order.
 */
#include "app/hole-author/StageLinter.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "app/hole-author/FieldProbe.h"
#include "course/StageCheckPoint.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "game/AssetPaths.h"
#include "game/Definition.h"
#include "game/StageValidator.h"
#include "obstacles/ObstacleControl.h"
#include "stage/StageSimulator.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLevels = 3;
// The overlay's gauges: four cells a level on the two-level gauge, three on the other.
constexpr const char* kTwoLevelGauge = "levelGauge2Image";
constexpr size_t kTwoLevelCells = 8;
constexpr const char* kThreeLevelGauge = "levelGauge3Image";
constexpr size_t kThreeLevelCells = 9;
constexpr const char* kSkyMaterial = AssetPaths::kThemeSky;

// The keys accepted on an object. A key missing from this set is reported and left out of the copy
// that gets built, so a new template key has to be added here too.
const std::set<std::string> kObjectKeys{"name",       "active",   "layer",   "transform",
                                        "components", "children", "template"};

// Reads the leading digits of the file name, so "12b" counts as 12. A name with no number, or one
// too large for an int, gets 1 << 30 and sorts behind ordinary stage numbers.
int StageNumber(const fs::path& p) {
  try {
    return std::stoi(p.stem().string());
  } catch (const std::exception&) {
    return 1 << 30;
  }
}

}  // namespace

std::vector<fs::path> StageLinter::EveryStage() {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path stages = eng::Resources::Root() / "Stages";
  // With the error code passed in, a missing folder gives an empty listing instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(stages, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  // Sorting by number puts 5.json before 10.json, which text order would reverse. Equal numbers
  // fall back to the path, so the order does not depend on the file system.
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
    const int na = StageNumber(a), nb = StageNumber(b);
    return na != nb ? na < nb : a < b;
  });
  const fs::path game = eng::Resources::Root() / "Scenes" / "Game.json";
  if (fs::is_regular_file(game, ec)) out.push_back(game);
  return out;
}

std::string StageLinter::Shown() const {
  std::error_code ec;
  const fs::path rel = fs::relative(file_, fs::weakly_canonical(eng::Resources::Root(), ec), ec);
  // A file with no usable relative path is shown by its full path, so a message still names it.
  return ec || rel.empty() ? file_.string() : rel.generic_string();
}

void StageLinter::Problem(const std::string& text) {
  problems_.push_back(text);
}

StageLinter::StageLinter(fs::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    Problem(Shown() + ": cannot be read");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::shared_ptr<eng::Template> parsed;
  try {
    parsed = eng::Template::Parse(text.str(), Shown());
  } catch (const eng::TemplateError& e) {
    Problem(e.what());
    return;
  }
  const eng::Json& json = parsed->json();
  if (parsed->isScene()) {
    // Root objects have no parent, hence the empty path. The returned copies are dropped, since a
    // scene is not built here.
    for (const eng::Json& root : json["objects"]) Structure(root, "");
    return;
  }
  // The content checks run on what is sound, so one broken field does not hide the rest.
  const eng::Json sound = Structure(json, "");
  // Null means the root itself was unusable, and the reason has already been recorded.
  if (sound.is_null()) return;
  // The scene is local to the constructor and the stage lives in it, so later checks must keep
  // text, not pointers to its objects.
  eng::Scene scene;
  scene.MakeCurrent();
  scene.renderSettings().SetSkyMaterial(kSkyMaterial);
  eng::GameObject* stage = nullptr;
  try {
    // The pruned copy goes through text and the parser again, because instantiation takes a
    // Template. Faults the walk did not catch can still throw here and become one more problem.
    stage = eng::Instantiate(scene, *eng::Template::Parse(sound.dump(), Shown()));
  } catch (const eng::TemplateError& e) {
    Problem(e.what());
    return;
  }
  Stage(*stage);
}

// Returns the object with its unknown or broken parts removed, or null when the object cannot be
// used at all. It calls itself for children, extending the path, so a fault in a nested object is
// reported as "Stage/Gate".
eng::Json StageLinter::Structure(const eng::Json& object, const std::string& parentPath) {
  if (!object.is_object()) {
    Problem(
        fmt::format("{}: object under \"{}\": expected an object {{ ... }}", Shown(), parentPath));
    return nullptr;
  }
  // A name of another kind is the loader's to report; here it only labels the path.
  const auto named = object.find("name");
  const std::string name =
      named != object.end() && named->is_string() ? named->get<std::string>() : "?";
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  const std::string where = fmt::format("{}: object \"{}\"", Shown(), path);
  eng::Json sound = eng::Json::object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!kObjectKeys.contains(it.key())) {
      Problem(fmt::format("{}: unknown key \"{}\"", where, it.key()));
      continue;
    }
    if (it.key() == "template") {
      std::string error;
      if (!it->is_string() || !eng::Resources::Resolve(it->get<std::string>(),
                                                       eng::Template::kAssetExtension, &error)) {
        Problem(fmt::format("{}, field \"template\": {}", where,
                            it->is_string() ? error : "expected a resource path"));
        // An object whose template cannot be resolved is dropped whole, together with its
        // children. The walk stops here, so its remaining keys are not checked in this run.
        return nullptr;
      }
    }
    if (it.key() == "components" && it->is_array()) {
      sound["components"] = Components(*it, path);
    } else if (it.key() == "children" && it->is_array()) {
      eng::Json children = eng::Json::array();
      for (const eng::Json& child : *it) {
        eng::Json c = Structure(child, path);
        // A child that came back null is left out, so its siblings are still built and checked.
        if (!c.is_null()) children.push_back(std::move(c));
      }
      sound["children"] = std::move(children);
    } else {
      // Plain values are copied unchecked. So are "components" or "children" that are not arrays,
      // which leaves their faults to the loader.
      sound[it.key()] = *it;
    }
  }
  return sound;
}

eng::Json StageLinter::Components(const eng::Json& list, const std::string& path) {
  eng::Json sound = eng::Json::array();
  for (const eng::Json& c : list) {
    const std::string where = fmt::format("{}: object \"{}\"", Shown(), path);
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      Problem(where + ": a component needs a \"type\" text");
      continue;
    }
    const std::string type = c["type"].get<std::string>();
    // A throwaway instance serves only to ask which fields the class has, so the check follows the
    // class without a separate list. An unknown type drops the component; an unknown field drops
    // just that field.
    std::unique_ptr<eng::Component> fresh = eng::ComponentRegistry::Instance().Create(type);
    if (!fresh) {
      Problem(fmt::format("{}: unknown component type \"{}\"", where, type));
      continue;
    }
    const FieldProbe fields(*fresh);
    eng::Json kept = eng::Json::object();
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "type" || fields.Has(it.key()))
        kept[it.key()] = *it;
      else
        Problem(
            fmt::format("{}: component {}, field \"{}\": no such field", where, type, it.key()));
    }
    // GaugeCells reads "type" and creates the component again without checking for null. It relies
    // on both having succeeded above.
    GaugeCells(kept, fmt::format("{}: component {}", where, type));
    sound.push_back(std::move(kept));
  }
  return sound;
}

void StageLinter::GaugeCells(const eng::Json& component, const std::string& where) {
  const std::unique_ptr<eng::Component> fresh =
      eng::ComponentRegistry::Instance().Create(component["type"].get<std::string>());
  const FieldProbe fields(*fresh);
  for (const auto& [field, needed] :
       {std::pair{kTwoLevelGauge, kTwoLevelCells}, std::pair{kThreeLevelGauge, kThreeLevelCells}}) {
    if (!fields.Has(field)) continue;
    // A missing field, or one that is not an array, counts as 0 cells and is reported. Six cells
    // in the two-level gauge fall short of 8; ten pass, since the number is a minimum.
    const size_t cells =
        component.contains(field) && component[field].is_array() ? component[field].size() : 0;
    if (cells < needed)
      Problem(fmt::format("{}, field \"{}\": {} gauge cell(s), the gauge needs at least {}", where,
                          field, cells, needed));
  }
}

void StageLinter::Stage(eng::GameObject& stage) {
  if (!stage.GetComponent<StageSimulator>()) {
    Problem(fmt::format("{}: object \"{}\": no StageSimulator on the root, so no stage settings",
                        Shown(), stage.name()));
    // Levels uses the simulator without a null check, so the content checks must not run without
    // it.
    return;
  }
  // What the game itself refuses at load: the named parts, the end points with their
  // rank signs and effects, the hole, the registry and the obstacles' values.
  for (const std::string& p : StageValidator::Check(stage)) Problem(Shown() + ": " + p);
  Gates(stage);
  Levels(stage);
}

void StageLinter::Gates(eng::GameObject& stage) {
  for (StageCheckPoint* cp : stage.GetComponentsInChildren<StageCheckPoint>(true)) {
    // The level and stone rules apply to PASS points; other kinds are skipped. The search passes
    // true to take in inactive objects.
    if (cp->GetCheckType() != StageCheckPoint::CheckType::PASS) continue;
    const std::string where = fmt::format("{}: object \"{}\": component StageCheckPoint", Shown(),
                                          cp->gameObject().Path());
    if (cp->GetPassLevel() < 0 || cp->GetPassLevel() >= kLevels)
      Problem(fmt::format("{}, field \"passLevel\": {}, expected 0, 1 or 2", where,
                          cp->GetPassLevel()));
    const FieldProbe fields(*cp);
    // A gate without a stone needs no animator, so the second reference matters only once the
    // first is set.
    if (fields.RefSet("stoneObject") && !fields.RefSet("stoneAnimation"))
      Problem(where +
              ", field \"stoneAnimation\": a gate with a stone needs an animator to move it");
  }
}

void StageLinter::Levels(eng::GameObject& stage) {
  const StageSimulator* settings = stage.GetComponent<StageSimulator>();
  auto* registry = stage.GetComponentInChildren<ObstacleControl>(true);
  // Without a registry there are no lists to count, so this check adds nothing.
  if (!registry) return;
  const int start = settings->StartLevel();
  const std::string where = fmt::format("{}: object \"{}\": component ObstacleControl", Shown(),
                                        registry->gameObject().Path());
  for (int level = 0; level < kLevels; ++level) {
    const auto& list = registry->obstacles[level];
    if (level < start) {
      if (!list.empty())
        Problem(
            fmt::format("{}: {} obstacle(s) of level {} lie below the start level {} and "
                        "never wake up",
                        where, list.size(), level, start));
      // Levels below the start are not played, so their gauge is not checked. With a start level
      // of 1, obstacles in level 0 are reported and the loop moves on.
      continue;
    }
    const int safe = registry->GetAllSafeObstacle(level);
    const float gauge =
        Definition::GetSubLevelRatio(level, settings->Difficulty()) * static_cast<float>(safe);
    // The empty case comes first, because its gauge would also be 0 and would get the less exact
    // message. The cast drops the fraction: with a ratio of 0.3, three safe obstacles give 0.9 and
    // a gauge of 0, while four give 1.2 and pass.
    if (safe == 0)
      Problem(fmt::format("{}: level {} has no safe obstacles, its gauge can never fill", where,
                          level));
    else if (static_cast<int>(gauge) == 0)
      Problem(fmt::format("{}: level {} has {} safe obstacle(s), a gauge of 0 at this difficulty",
                          where, level, safe));
  }
}
