#include "stage/StageSimulator.h"

#include <spdlog/spdlog.h>
#include <array>
#include <span>
#include <string_view>
#include <variant>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/Util.h"
#include "obstacles/Obstacle.h"

namespace {

constexpr float kStartAtSecondLevelTime = 1.0f;
constexpr size_t kThemeCount = 3;

constexpr const char* kGroundOutPath = "Ground/Ground Out";
constexpr const char* kGroundPath = "Ground/Ground";
constexpr const char* kEnvironmentPath = "Enviroment";
constexpr const char* kJellyMaterial = "Theme/Jelly";
constexpr const char* kObjectMaterial = "Theme/Object";
constexpr const char* kBuildingMaterial = "Theme/Building";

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

HOLE_REGISTER_COMPONENT(StageSimulator)
