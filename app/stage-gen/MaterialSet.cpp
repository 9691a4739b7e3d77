#include "app/stage-gen/MaterialSet.h"

#include "app/stage-gen/AssetCatalog.h"
#include "engine/render/Material.h"

namespace {

// The three rim floats are the same for every material made here; callers vary only the shader and
// colours.
eng::Json Toon(const char* shader, const char* main, const char* shadow, const char* rim) {
  eng::Json m;
  m["shader"] = shader;
  m["floats"] = {{"_RimPower", 0.4}, {"_RimAmount", 0.5}, {"_RimAngle", 0.35}};
  m["colors"] = {{"_MainColor", main}, {"_ShadowColor", shadow}, {"_RimColor", rim}};
  return m;
}

// The ground, which the hole's opening cuts, and the opening itself, a cut-out that
// draws nothing, are told apart by flags the renderer reads.
constexpr std::string_view kGround = eng::Material::kGround;
constexpr std::string_view kCutOut = eng::Material::kStencilCutOut;

eng::Json Flagged(eng::Json m, std::string_view flag) {
  m["floats"][std::string(flag)] = 1;
  return m;
}

// Works on its own copy and returns it, so it can wrap a Toon call directly.
eng::Json Textured(eng::Json m, const char* texture) {
  m["textures"]["_MainTex"] = {{"texture", texture}};
  return m;
}

}  // namespace

void MaterialSet::Build(AssetCatalog& c) {
  // Road, edge and environment start in the T2 look; every stage applies its own.
  c.AddMaterial(kRoad,
                Textured(Flagged(Toon("Toon/Ground", "#ffffff", "#9aa7b3", "#ffffff"), kGround),
                         "Theme/t_bg02_road"));
  eng::Json edge = Toon("Toon/Ground", "#3886a8", "#1c1f45", "#171f26");
  edge["colors"]["_SColor"] = "#f3ebd2";
  edge["floats"]["_Glossiness"] = 0.5;
  edge["floats"]["_specularsmooth"] = 0.25;
  c.AddMaterial(kGroundOut, Flagged(edge, kGround));
  eng::Json env = Toon("Toon/Enviroment", "#408dab", "#7e99c5", "#225ba1");
  env["colors"]["_FogColor"] = "#94dfff";
  // The hills are far scenery: few facets do, and their shadows fall where no one looks.
  env["floats"][std::string(eng::Material::kCastShadows)] = 0;
  env["floats"][std::string(eng::Material::kLowDetail)] = 1;
  c.AddMaterial(kEnvironment, env);

  // Bombs share the prop shader, so their rim pulses like every bomb's does.
  c.AddMaterial(kBomb, Toon("Toon/Object", "#2b2b28", "#111110", "#ff9090"));
  c.AddMaterial(kFuse, Toon("Toon/Object", "#f37200", "#8a3f00", "#ffe0a0"));
  c.AddMaterial(kLeaf, Toon("Toon/Leaf", "#5fbf4a", "#2f6b2a", "#d8f5b0"));
  c.AddMaterial(kRubber, Toon("Toon/Plain", "#2d2a30", "#151318", "#55505a"));
  c.AddMaterial(kGlass, Toon("Toon/Plain", "#bfe8ff", "#6f9bb8", "#ffffff"));
  c.AddMaterial(kHole, Flagged(Toon("Toon/Hole", "#101014", "#000000", "#3a3a48"), kCutOut));
  c.AddMaterial(kStone, Toon("Toon/Plain", "#9b948c", "#5a544e", "#e0dbd3"));
  c.AddMaterial(kMarker, Toon("Toon/Plain", "#ffffff", "#d0d0d0", "#ffffff"));
  c.AddMaterial(kFloor, Flagged(Toon("Toon/Ground", "#f4efe6", "#c8bfb0", "#ffffff"), kGround));
  c.AddMaterial(kRankLow, Toon("Toon/Plain", "#9aa3ad", "#5d646b", "#ffffff"));
  c.AddMaterial(kRankMid, Toon("Toon/Plain", "#4fb3ff", "#2a6a9c", "#ffffff"));
  c.AddMaterial(kRankHigh, Toon("Toon/Plain", "#ffc930", "#b07d00", "#fff3c0"));
  c.AddMaterial(kLinePaint, Flagged(Toon("Toon/Ground", "#ffffff", "#d0d0d0", "#ffffff"), kGround));
  c.AddMaterial(kMarkLow, Flagged(Toon("Toon/Ground", "#9aa3ad", "#5d646b", "#ffffff"), kGround));
  c.AddMaterial(kMarkMid, Flagged(Toon("Toon/Ground", "#4fb3ff", "#2a6a9c", "#ffffff"), kGround));
  c.AddMaterial(kMarkHigh, Flagged(Toon("Toon/Ground", "#ffc930", "#b07d00", "#fff3c0"), kGround));
  c.AddMaterial(kFur, Toon("Toon/Plain", "#f6e7d2", "#b89f80", "#ffffff"));
  c.AddMaterial(kPaint, Toon("Toon/Plain", "#e8505b", "#8f2a33", "#ffd0d0"));
}
