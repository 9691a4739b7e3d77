#include "stage/StageSimulator.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>
#include <span>
#include <sstream>
#include <string_view>
#include <variant>

#include "course/StageCheckPoint.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/NumberText.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/platform/AppPaths.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/AssetPaths.h"
#include "game/GameManager.h"
#include "game/Util.h"
#include "hole/Hole.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleControl.h"

namespace {

constexpr float kStartAtSecondLevelTime = 1.0f;
constexpr size_t kThemeCount = 3;

constexpr const char* kGroundOutPath = "Ground/Ground Out";
constexpr const char* kGroundPath = "Ground/Ground";
constexpr const char* kEnvironmentPath = "Enviroment";
constexpr const char* kJellyMaterial = AssetPaths::kThemeJelly;
constexpr const char* kObjectMaterial = AssetPaths::kThemeObject;
constexpr const char* kBuildingMaterial = AssetPaths::kThemeBuilding;

// One property write: a float, or a colour as html text.
struct Write {
  std::string_view property;
  std::variant<float, std::string_view> value;
};

template <size_t N>
using ThemeWrites = std::array<std::array<Write, N>, kThemeCount>;

void Apply(eng::Material& m, std::span<const Write> writes) {
  for (const Write& w : writes) {
    if (const float* f = std::get_if<float>(&w.value))
      m.SetFloat(w.property, *f);
    else
      m.SetColor(w.property, Util::ToColor(std::get<std::string_view>(w.value)));
  }
}

// The T3 edge has no specular tint: every channel 0, alpha included.
constexpr std::string_view kNoTint = "#00000000";

const ThemeWrites<9> kGroundEdge{{
    {{{"_MainColor", "#69448e"},
      {"_ShadowColor", "#311c46"},
      {"_RimColor", "#36424f"},
      {"_RimPower", 0.4f},
      {"_RimAmount", 0.5f},
      {"_RimAngle", 0.35f},
      {"_SColor", "#f3ebd2"},
      {"_Glossiness", 0.5f},
      {"_specularsmooth", 0.25f}}},
    {{{"_MainColor", "#3886a8"},
      {"_ShadowColor", "#1c1f45"},
      {"_RimColor", "#171f26"},
      {"_RimPower", 0.4f},
      {"_RimAmount", 0.5f},
      {"_RimAngle", 0.35f},
      {"_SColor", "#f3ebd2"},
      {"_Glossiness", 0.5f},
      {"_specularsmooth", 0.25f}}},
    {{{"_MainColor", "#cf984f"},
      {"_ShadowColor", "#4d3e24"},
      {"_RimColor", "#202930"},
      {"_RimPower", 0.4f},
      {"_RimAmount", 0.5f},
      {"_RimAngle", 0.35f},
      {"_SColor", kNoTint},
      {"_Glossiness", 0.5f},
      {"_specularsmooth", 0.25f}}},
}};

constexpr std::array<Write, 10> kJellyWarm{{{"_MainColor", "#db8f18"},
                                            {"_ShadowColor", "#715143"},
                                            {"_RimColor", "#d1c297"},
                                            {"_RimPower", 0.4f},
                                            {"_RimAmount", 0.75f},
                                            {"_RimAngle", 0.1f},
                                            {"_SColor", "#cf8b66"},
                                            {"_Glossiness", 1.5f},
                                            {"_specularsmooth", 0.2f},
                                            {"_FogColor", "#3a3131"}}};
constexpr std::array<Write, 10> kJellyCold{{{"_MainColor", "#1486ad"},
                                            {"_ShadowColor", "#1a284f"},
                                            {"_RimColor", "#e4f7f8"},
                                            {"_RimPower", 0.4f},
                                            {"_RimAmount", 0.75f},
                                            {"_RimAngle", 0.1f},
                                            {"_SColor", "#66bfcf"},
                                            {"_Glossiness", 1.5f},
                                            {"_specularsmooth", 0.2f},
                                            {"_FogColor", "#31313a"}}};
const ThemeWrites<10> kJelly{{kJellyWarm, kJellyWarm, kJellyCold}};

const ThemeWrites<2> kSky{{
    {{{"_Top", "#8D4CE2"}, {"_Bottom", "#EFE6F8"}}},
    {{{"_Top", "#66d2ff"}, {"_Bottom", "#edf7ff"}}},
    {{{"_Top", "#FFC064"}, {"_Bottom", "#FFFAEB"}}},
}};

const ThemeWrites<4> kEnvironment{{
    {{{"_MainColor", "#6F2B96"},
      {"_ShadowColor", "#462560"},
      {"_RimColor", "#9068A8"},
      {"_FogColor", "#C192FF"}}},
    {{{"_MainColor", "#408dab"},
      {"_ShadowColor", "#7e99c5"},
      {"_RimColor", "#225ba1"},
      {"_FogColor", "#94dfff"}}},
    {{{"_MainColor", "#956F3A"},
      {"_ShadowColor", "#674A2F"},
      {"_RimColor", "#F1D397"},
      {"_FogColor", "#FFCF83"}}},
}};

constexpr std::array<const char*, kThemeCount> kRoadTexture{
    "Theme/t_bg01_road", "Theme/t_bg02_road", "Theme/t_bg03_road"};
constexpr std::array<const char*, kThemeCount> kObjectTexture{
    "Theme/t_bg01_obj", "Theme/t_bg02_obj", "Theme/t_bg03_obj"};
constexpr std::array<const char*, kThemeCount> kBuildingTexture{
    "Theme/t_buildings_yellow", "Theme/t_buildings_yellow", "Theme/t_buildings_blue"};

}  // namespace

void StageSimulator::Visit(eng::FieldVisitor& v) {
  v.Field("difficulty", difficulty);
  v.Field("theme", theme);
  v.Field("endTheme", endTheme);
  v.Field("level1Time", level1Time);
  v.Field("level2Time", level2Time);
  v.Field("level3Time", level3Time);
}

void StageSimulator::Awake() {
  ChangeTheme();
}

int StageSimulator::StartLevel() const {
  return level1Time <= kStartAtSecondLevelTime ? 1 : 0;
}

void StageSimulator::ChangeTheme() {
  const auto t = static_cast<size_t>(theme);
  if (t >= kThemeCount) {
    spdlog::warn("{}: StageSimulator: theme {} is not T1, T2 or T3; the look is left as it is",
                 gameObject().Path(), static_cast<int>(theme));
    return;
  }
  ApplyGroundEdge(t);
  ApplyRoad(t);
  ApplyJelly(t);
  ApplyObjectTexture(t);
  ApplyBuildingTexture(t);
  ApplySky(t);
  ApplyEnvironment(t);
}

std::shared_ptr<eng::Material> StageSimulator::ChildMaterial(const char* path) const {
  eng::GameObject* child = gameObject().Find(path);
  eng::Renderer* r = child ? child->GetComponentInChildren<eng::Renderer>() : nullptr;
  std::shared_ptr<eng::Material> m = r ? r->sharedMaterial() : nullptr;
  if (!m)
    spdlog::warn("{}: StageSimulator: \"{}\" {}; its theme colours are skipped",
                 gameObject().Path(), path,
                 !child ? "is missing" : (r ? "has no material" : "has no renderer"));
  return m;
}

int StageSimulator::ObstacleUsers(const eng::Material& family) const {
  int users = 0;
  for (Obstacle* o : gameObject().GetComponentsInChildren<Obstacle>()) {
    const eng::Renderer* r = o->gameObject().GetComponentInChildren<eng::Renderer>();
    if (r && r->sharedMaterial().get() == &family) ++users;
  }
  return users;
}

void StageSimulator::ApplyGroundEdge(size_t t) const {
  if (auto m = ChildMaterial(kGroundOutPath)) Apply(*m, kGroundEdge[t]);
}

void StageSimulator::ApplyRoad(size_t t) const {
  if (auto m = ChildMaterial(kGroundPath)) m->SetMainTexture(kRoadTexture[t]);
}

// The obstacle families change only through obstacles that use them, so a stage
// without, say, buildings keeps whatever look the building material had.
void StageSimulator::ApplyJelly(size_t t) const {
  auto m = eng::Resources::Load<eng::Material>(kJellyMaterial);
  if (m && ObstacleUsers(*m) > 0) Apply(*m, kJelly[t]);
}

void StageSimulator::ApplyObjectTexture(size_t t) const {
  auto m = eng::Resources::Load<eng::Material>(kObjectMaterial);
  if (m && ObstacleUsers(*m) > 0) m->SetMainTexture(kObjectTexture[t]);
}

void StageSimulator::ApplyBuildingTexture(size_t t) const {
  auto m = eng::Resources::Load<eng::Material>(kBuildingMaterial);
  if (m && ObstacleUsers(*m) > 0) m->SetMainTexture(kBuildingTexture[t]);
}

void StageSimulator::ApplySky(size_t t) const {
  const std::string_view path = scene().renderSettings().skyMaterialPath();
  if (path.empty()) return;
  if (auto m = eng::Resources::Load<eng::Material>(path)) Apply(*m, kSky[t]);
}

void StageSimulator::ApplyEnvironment(size_t t) const {
  if (auto m = ChildMaterial(kEnvironmentPath)) Apply(*m, kEnvironment[t]);
}

// ---- end point labels --------------------------------------------------------------

namespace {
constexpr const char* kEndCheckPointPath = "Check Point/End";
constexpr const char* kSizeLabel = "Size";
constexpr int kLabelLevel = 2;
}  // namespace

std::vector<std::string> StageSimulator::ChangeEndCanvas() {
  const GameManager* gm = GameManager::Instance;
  if (!gm) return {"no game manager is running, so the end sizes are unknown"};
  eng::GameObject* end = gameObject().Find(kEndCheckPointPath);
  const StageCheckPoint* cp = end ? end->GetComponent<StageCheckPoint>() : nullptr;
  if (!cp)
    return {fmt::format("{}/{}: no StageCheckPoint to take the end points from",
                        gameObject().Path(), kEndCheckPointPath)};
  const auto& points = cp->GetEndPoints();
  if (points.empty()) return {end->Path() + ": StageCheckPoint.endPoints is empty"};
  const int step = gm->GetSubLevelMax(kLabelLevel) / static_cast<int>(points.size());
  std::vector<std::string> problems;
  for (size_t i = 0; i < points.size(); ++i) {
    eng::GameObject* point = points[i].Get();
    if (!point) {
      problems.push_back(
          fmt::format("{}: StageCheckPoint.endPoints[{}] names no object", end->Path(), i));
      continue;
    }
    const eng::Canvas* canvas = point->GetComponentInChildren<eng::Canvas>(true);
    eng::GameObject* label = canvas ? canvas->gameObject().Find(kSizeLabel) : nullptr;
    eng::Text* text = label ? label->GetComponent<eng::Text>() : nullptr;
    if (!text) {
      problems.push_back(point->Path() + (canvas ? ": its canvas has no \"Size\" child with a Text"
                                                 : ": has no canvas for its size label"));
      continue;
    }
    text->text = fmt::format("{:.1f}m", gm->CalcHoleSize(kLabelLevel, static_cast<int>(i) * step));
  }
  return problems;
}

// ---- simulation --------------------------------------------------------------------

namespace {

constexpr const char* kSettingFile = "/setting.txt";
constexpr int kSettingLines = 5;
constexpr size_t kLevelCount = 3;
constexpr float kFitFactor = 0.45f;
constexpr float kFailBoxGrowth = 1.2f;
constexpr std::string_view kRankScale = "NOOBPROHACKER";
constexpr int kRanks = static_cast<int>(kRankScale.size());

std::vector<std::string_view> SplitAt(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == sep) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// A cluster member: where a pass record lies, the hole's radius there, its level.
struct Member {
  eng::Vec3 position;
  float radius;
  int level;
};

}  // namespace

std::string StageSimulator::RankText(int score) {
  std::string out;
  for (int i = 0; i < kRanks; ++i) {
    const char letter = kRankScale[static_cast<size_t>(i)];
    if (i == score)
      out += fmt::format(" [{}] ", letter);
    else
      out += letter;
  }
  return out;
}

float StageSimulator::CalcHoleSize(int holeLevel, int holeSubLevel) const {
  const auto l = static_cast<size_t>(holeLevel);
  const float scale = holeLevel >= 1 ? holeLevelScaleFactor[l] * static_cast<float>(holeLevel) : 1;
  return holeStartSize * scale *
         (1 + holeSubLevelScaleFactor[l] * static_cast<float>(holeSubLevel));
}

float StageSimulator::GetHoleSpeed(int holeLevel) const {
  const auto l = static_cast<size_t>(holeLevel);
  const float s = holeLevel >= 1 ? holeLevelSpeedFactor[l] * static_cast<float>(holeLevel) : 1;
  return holeSpeed * s;
}

void StageSimulator::ClearResults() {
  passObs.clear();
  failObs.clear();
  obsArea.clear();
  rank.clear();
  endScore = 0;
}

std::string StageSimulator::ReadSetting(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return file.string() +
           ": the settings file is missing; the game manager's WriteSetting "
           "writes it";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::vector<std::string_view> lines = SplitAt(text, '\n');
  if (lines.size() < kSettingLines)
    return fmt::format("{}: {} line(s), the settings file needs {}", file.string(), lines.size(),
                       kSettingLines);
  std::vector<std::vector<float>> values;
  for (int n = 0; n < kSettingLines; ++n) {
    std::string_view line = lines[static_cast<size_t>(n)];
    // A file saved by an editor on another system may end its lines with CR LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::vector<float> row;
    const auto pieces = SplitAt(line, ' ');
    for (size_t p = 0; p < pieces.size(); ++p) {
      float v = 0;
      if (!eng::ParseFloat(pieces[p], v) || !std::isfinite(v))
        return fmt::format("{}: line {}, value {}: \"{}\" is not a number", file.string(), n + 1,
                           p + 1, pieces[p]);
      row.push_back(v);
    }
    const size_t needed = n == 0 ? 2 : kLevelCount;
    if (row.size() < needed)
      return fmt::format("{}: line {} has {} value(s), it needs {}", file.string(), n + 1,
                         row.size(), needed);
    values.push_back(std::move(row));
  }
  if (values[0][0] <= 0)
    return fmt::format("{}: line 1: the hole speed {} must be above 0", file.string(),
                       values[0][0]);
  holeSpeed = values[0][0];
  holeStartSize = values[0][1];
  holeLevelScaleFactor = values[1];
  holeLevelSpeedFactor = values[2];
  holeLevelMapFactor = values[3];
  holeSubLevelScaleFactor = values[4];
  return {};
}

std::string StageSimulator::Simulate() {
  return Simulate(eng::AppPaths::PersistentDataPath() + kSettingFile);
}

std::string StageSimulator::Simulate(const std::filesystem::path& settingFile) {
  holeLevelScaleFactor.clear();
  holeLevelSpeedFactor.clear();
  holeLevelMapFactor.clear();
  holeSubLevelScaleFactor.clear();
  holeSubLevelMaxValue = {1, 1, 1};
  ClearResults();
  if (std::string error = ReadSetting(settingFile); !error.empty()) return error;

  holeObject.Reset(gameObject().GetComponentInChildren<Hole>());
  obsControl.Reset(gameObject().GetComponentInChildren<ObstacleControl>());
  ObstacleControl* registry = obsControl.Get();
  if (!registry) return gameObject().Path() + ": the stage has no ObstacleControl to simulate";
  for (auto command : {&ObstacleControl::SortZ, &ObstacleControl::SetAllAutoGravityScale}) {
    const std::vector<std::string> problems = (registry->*command)();
    if (!problems.empty()) return fmt::format("{}", fmt::join(problems, "; "));
  }
  CountGauges(*registry);
  Walk(*registry);
  if (passObs.empty()) {
    ClearResults();
    return gameObject().Path() + ": the walk met no obstacle to score";
  }
  Cluster();
  rank = RankText(endScore);
  return {};
}

void StageSimulator::CountGauges(ObstacleControl& registry) {
  const auto all = registry.gameObject().GetComponentsInChildren<Obstacle>();
  for (size_t c = 0; c < kLevelCount; ++c) {
    const auto n = std::count_if(all.begin(), all.end(), [c](const Obstacle* o) {
      return o->Level() == static_cast<int>(c) && o->ObstacleType() == ObstacleScoreType::SAFE;
    });
    const float x =
        Definition::GetSubLevelRatio(static_cast<int>(c), difficulty) * static_cast<float>(n);
    holeSubLevelMaxValue[c] = static_cast<int>(x);
    // A level without safe obstacles keeps its step, as the game does: dividing by
    // zero would make the predicted hole endless.
    if (x > 0) holeSubLevelScaleFactor[c] /= x;
  }
}

void StageSimulator::Walk(ObstacleControl& registry) {
  int g = 0;
  int s = 0;
  int endCount = 0;
  float previousZ = 0;
  auto pass = [&](const Obstacle& o) {
    const eng::Vec3 p = o.transform().position();
    passObs.push_back({{p.x, 0, p.z},
                       CalcHoleSize(g, s) * 0.5f,
                       (p.z - previousZ) / GetHoleSpeed(g),
                       s >= holeSubLevelMaxValue[static_cast<size_t>(g)],
                       o.Level(),
                       o.ObstacleType() == ObstacleScoreType::SAFE});
    previousZ = p.z;
  };
  for (const Obstacle* o : registry.gameObject().GetComponentsInChildren<Obstacle>()) {
    if (o->ObstacleType() == ObstacleScoreType::NONE) continue;
    if (o->ObstacleType() != ObstacleScoreType::SAFE) {
      pass(*o);
      continue;
    }
    const int level = o->Level();
    if (level != g) s = 0;
    // Without a collider the obstacle is judged by where it stands.
    const eng::Collider* collider = o->gameObject().GetComponentInChildren<eng::Collider>();
    const eng::Bounds box =
        collider ? collider->bounds() : eng::Bounds(o->transform().position(), {});
    g = level;
    if (box.min().y <= kFitFactor * CalcHoleSize(level, s)) {
      ++s;
      if (level == 2) ++endCount;
      pass(*o);
    } else {
      failObs.push_back({box.center, box.size() * kFailBoxGrowth});
    }
  }
  const float step = static_cast<float>(holeSubLevelMaxValue[2]) / kRanks;
  endScore = 0;
  for (int n = kRanks - 1; n >= 0; --n) {
    if (static_cast<float>(n) * step <= static_cast<float>(endCount)) {
      endScore = n;
      break;
    }
  }
}

void StageSimulator::Cluster() {
  std::vector<std::vector<Member>> clusters;
  const PassRecord& first = passObs.front();
  clusters.push_back({{first.position, first.radius, first.level}});
  for (size_t i = 1; i < passObs.size(); ++i) {
    const PassRecord& r = passObs[i];
    if (!r.safe) continue;
    std::vector<Member>* home = nullptr;
    for (auto& cluster : clusters) {
      for (const Member& m : cluster) {
        if (glm::distance(m.position, r.position) < 2 * r.radius) {
          home = &cluster;
          break;
        }
      }
      if (home) break;
    }
    if (home)
      home->push_back({r.position, r.radius, r.level});
    else
      clusters.push_back({{r.position, r.radius, r.level}});
  }
  for (const auto& cluster : clusters) {
    eng::Vec3 lo = cluster.front().position;
    eng::Vec3 hi = lo;
    float radius = 0;
    int level = 0;
    for (const Member& m : cluster) {
      lo = glm::min(lo, m.position);
      hi = glm::max(hi, m.position);
      radius = std::max(radius, m.radius);
      level = std::max(level, m.level);
    }
    const float y = cluster.front().position.y;
    const auto ofLevel =
        std::count_if(passObs.begin(), passObs.end(),
                      [level](const PassRecord& r) { return r.safe && r.level == level; });
    // A cluster of one bomb at a level without safe records has no share to take.
    const float share =
        ofLevel > 0 ? static_cast<float>(cluster.size()) / static_cast<float>(ofLevel) * 100.0f
                    : 0.0f;
    obsArea.push_back({{lo.x + (hi.x - lo.x) / 2, y, lo.z + (hi.z - lo.z) / 2},
                       {hi.x - lo.x + 2 * radius, 2 * radius, hi.z - lo.z + 2 * radius},
                       share});
  }
}

ENG_REGISTER_COMPONENT(StageSimulator)
