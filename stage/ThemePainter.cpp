/*
 * Recolours a stage by writing constant tables into materials. Paint turns the theme into a row
 * index and uses that row in each table. It reaches the materials in three ways: through the
 * renderer of a named stage part, by loading an obstacle family that the stage uses, and through
 * the sky path in the scene's render settings. The materials are changed in place and nothing
 * records their former values. A material that is not found skips its own step and leaves the
 * other steps to run.
 */
#include "stage/ThemePainter.h"

#include <spdlog/spdlog.h>
#include <array>
#include <span>
#include <string_view>
#include <variant>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/AssetPaths.h"
#include "game/Util.h"
#include "obstacles/Obstacle.h"

namespace {

// Sizes the tables and bounds the index in Paint. Raising it calls for a new row in each table,
// since a short initialiser compiles and leaves empty writes or null texture paths.
constexpr size_t kThemeCount = 3;

constexpr const char* kGroundOutPath = "Ground/Ground Out";
constexpr const char* kGroundPath = "Ground/Ground";
// The spelling is part of the lookup path and has to match the name of the stage's child object.
constexpr const char* kEnvironmentPath = "Enviroment";

// One property write: a float, or a colour as html text.
struct Write {
  std::string_view property;
  // The views point at string literals, which live as long as the program, so the tables can hold
  // them without owning any text.
  std::variant<float, std::string_view> value;
};

// What the themes write into one material: the rows all three share, then each
// theme's own.
template <size_t Shared, size_t Own>
struct ThemedWrites {
  std::array<Write, Shared> shared;
  std::array<std::array<Write, Own>, kThemeCount> own;
};

void Apply(eng::Material& m, std::span<const Write> writes) {
  for (const Write& w : writes) {
    // The type held in the variant picks the setter, so a number in a table must be written as a
    // float and a colour as text.
    if (const float* f = std::get_if<float>(&w.value))
      m.SetFloat(w.property, *f);
    else
      m.SetColor(w.property, Util::ToColor(std::get<std::string_view>(w.value)));
  }
}

template <size_t Shared, size_t Own>
void Apply(eng::Material& m, const ThemedWrites<Shared, Own>& writes, size_t t) {
  // Shared rows go first, so a theme's own row would win if both named the same property. With
  // Shared at 0, as for the sky, this call writes nothing.
  Apply(m, writes.shared);
  Apply(m, writes.own[t]);
}

// The T3 edge has no specular tint: every channel 0, alpha included.
constexpr std::string_view kNoTint = "#00000000";

// T3 writes an empty _SColor instead of leaving the row out: the material keeps its values between
// paints, and a missing row would let the #f3ebd2 of T1 or T2 show through.
constexpr ThemedWrites<5, 4> kGroundEdge{
    {{{"_RimPower", 0.4f},
      {"_RimAmount", 0.5f},
      {"_RimAngle", 0.35f},
      {"_Glossiness", 0.5f},
      {"_specularsmooth", 0.25f}}},
    {{
        {{{"_MainColor", "#69448e"},
          {"_ShadowColor", "#311c46"},
          {"_RimColor", "#36424f"},
          {"_SColor", "#f3ebd2"}}},
        {{{"_MainColor", "#3886a8"},
          {"_ShadowColor", "#1c1f45"},
          {"_RimColor", "#171f26"},
          {"_SColor", "#f3ebd2"}}},
        {{{"_MainColor", "#cf984f"},
          {"_ShadowColor", "#4d3e24"},
          {"_RimColor", "#202930"},
          {"_SColor", kNoTint}}},
    }},
};

// T1 and T2 share the warm jelly.
constexpr std::array<Write, 5> kJellyWarm{{{"_MainColor", "#db8f18"},
                                           {"_ShadowColor", "#715143"},
                                           {"_RimColor", "#d1c297"},
                                           {"_SColor", "#cf8b66"},
                                           {"_FogColor", "#3a3131"}}};
constexpr std::array<Write, 5> kJellyCold{{{"_MainColor", "#1486ad"},
                                           {"_ShadowColor", "#1a284f"},
                                           {"_RimColor", "#e4f7f8"},
                                           {"_SColor", "#66bfcf"},
                                           {"_FogColor", "#31313a"}}};
// The warm set stands in the table twice so that the theme index works here without a special
// case.
constexpr ThemedWrites<5, 5> kJelly{
    {{{"_RimPower", 0.4f},
      {"_RimAmount", 0.75f},
      {"_RimAngle", 0.1f},
      {"_Glossiness", 1.5f},
      {"_specularsmooth", 0.2f}}},
    {{kJellyWarm, kJellyWarm, kJellyCold}},
};

// The sky themes have no value in common, so each row carries its full pair of colours.
constexpr ThemedWrites<0, 2> kSky{
    {},
    {{
        {{{"_Top", "#8D4CE2"}, {"_Bottom", "#EFE6F8"}}},
        {{{"_Top", "#66d2ff"}, {"_Bottom", "#edf7ff"}}},
        {{{"_Top", "#FFC064"}, {"_Bottom", "#FFFAEB"}}},
    }},
};

constexpr ThemedWrites<0, 4> kEnvironment{
    {},
    {{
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
    }},
};

// In this and the two lists below, the position is the theme index: entry 0 belongs to T1.
constexpr std::array<const char*, kThemeCount> kRoadTexture{
    "Theme/t_bg01_road", "Theme/t_bg02_road", "Theme/t_bg03_road"};
constexpr std::array<const char*, kThemeCount> kObjectTexture{
    "Theme/t_bg01_obj", "Theme/t_bg02_obj", "Theme/t_bg03_obj"};
constexpr std::array<const char*, kThemeCount> kBuildingTexture{
    "Theme/t_buildings_yellow", "Theme/t_buildings_yellow", "Theme/t_buildings_blue"};

}  // namespace

void ThemePainter::Paint(StageTheme theme) const {
  // A negative theme value becomes a huge size_t, so the single comparison below catches values on
  // both sides of the range.
  const auto t = static_cast<size_t>(theme);
  if (t >= kThemeCount) {
    spdlog::warn("{}: StageSimulator: theme {} is not T1, T2 or T3; the look is left as it is",
                 stage_.Path(), static_cast<int>(theme));
    return;
  }
  if (auto m = PartMaterial(kGroundOutPath)) Apply(*m, kGroundEdge, t);
  if (auto m = PartMaterial(kGroundPath)) m->SetMainTexture(kRoadTexture[t]);
  if (auto m = UsedFamily(AssetPaths::kThemeJelly)) Apply(*m, kJelly, t);
  if (auto m = UsedFamily(AssetPaths::kThemeObject)) m->SetMainTexture(kObjectTexture[t]);
  if (auto m = UsedFamily(AssetPaths::kThemeBuilding)) m->SetMainTexture(kBuildingTexture[t]);
  // The sky belongs to the scene and not to the stage object, so it is found through the render
  // settings. An empty path skips it without a warning.
  const std::string_view sky = stage_.scene().renderSettings().skyMaterialPath();
  if (!sky.empty()) {
    if (auto m = eng::Resources::Load<eng::Material>(sky)) Apply(*m, kSky, t);
  }
  if (auto m = PartMaterial(kEnvironmentPath)) Apply(*m, kEnvironment, t);
}

std::shared_ptr<eng::Material> ThemePainter::PartMaterial(const char* path) const {
  eng::GameObject* child = stage_.Find(path);
  // The first renderer found under the part decides which material is recoloured; further
  // renderers there change only if they share it.
  eng::Renderer* r = child ? child->GetComponentInChildren<eng::Renderer>() : nullptr;
  std::shared_ptr<eng::Material> m = r ? r->sharedMaterial() : nullptr;
  // One warning covers all three broken links, and the nested choice names the first that failed:
  // the part, its renderer or its material.
  if (!m)
    spdlog::warn("{}: StageSimulator: \"{}\" {}; its theme colours are skipped", stage_.Path(),
                 path, !child ? "is missing" : (r ? "has no material" : "has no renderer"));
  return m;
}

// The obstacle families change only through obstacles that use them, so a stage
// without, say, buildings keeps whatever look the building material had.
std::shared_ptr<eng::Material> ThemePainter::UsedFamily(const char* path) const {
  auto family = eng::Resources::Load<eng::Material>(path);
  if (!family) return nullptr;
  for (Obstacle* o : stage_.GetComponentsInChildren<Obstacle>()) {
    const eng::Renderer* r = o->gameObject().GetComponentInChildren<eng::Renderer>();
    // This compares the identity of the material objects, not their contents. A renderer holding
    // its own copy of the family material does not count as a user. One match is enough, so the
    // search ends there.
    if (r && r->sharedMaterial() == family) return family;
  }
  // Unlike a missing stage part, an unused family is normal and is not reported.
  return nullptr;
}
