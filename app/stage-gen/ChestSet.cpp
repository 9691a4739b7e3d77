#include "app/stage-gen/ChestSet.h"

#include "app/stage-gen/AssetCatalog.h"
#include "app/stage-gen/TemplateNode.h"

namespace {

using eng::Vec3;

constexpr const char* kWood = "Prefabs/Chest Materials/Wood";
constexpr const char* kIron = "Prefabs/Chest Materials/Iron";
constexpr const char* kSilver = "Prefabs/Chest Materials/Silver";
constexpr const char* kGold = "Prefabs/Chest Materials/Gold";
constexpr const char* kGem = "Prefabs/Chest Materials/Gem";
constexpr const char* kInside = "Prefabs/Chest Materials/Inside";
constexpr const char* kInk = "#2a1608";
// The ending scales the chest to 35 where it lands, far ahead of the end camera; at
// this size it fills about a third of the screen's width there.
constexpr float kSize = 1.6f;

eng::Json Toon(const char* main, const char* shadow, const char* rim) {
  eng::Json m;
  m["shader"] = "Toon/Plain";
  // The chest lands far in front of the camera, past where the course fades into the
  // sky and below the road's surface: it is drawn over everything, with no distance
  // fog and an empty height-fog band, so neither the sky nor the pit's dark takes it.
  // A dark ink line round every piece keeps the chest apart from a floor of its own
  // colour (the gold chest lands on the top tier's yellow).
  m["floats"] = {{"_RimPower", 0.4},   {"_RimAmount", 0.5},     {"_RimAngle", 0.35},
                 {"_DistanceFog", 0},  {"_DrawInFront", 1},     {"_FogMinHeight", 0},
                 {"_FogMaxHeight", 0}, {"_OutlineWidth", 0.004}};
  m["colors"] = {
      {"_MainColor", main}, {"_ShadowColor", shadow}, {"_RimColor", rim}, {"_OutlineColor", kInk}};
  return m;
}

eng::Json Emitter(float duration, float lifetime, float rate, int maxParticles, bool loop) {
  return {{"main",
           {{"duration", duration},
            {"loop", loop},
            {"playOnAwake", true},
            {"startLifetime", lifetime},
            {"maxParticles", maxParticles}}},
          {"emission", {{"rateOverTime", rate}}}};
}

struct Look {
  const char* body;
  const char* trim;
  int gems;  // studs along the lid's front
};

constexpr Look kLooks[ChestSet::kTiers] = {
    {kWood, kIron, 0},
    {kWood, kSilver, 1},
    {kGold, kGold, 3},
};

TemplateNode Chest(int tier) {
  const Look& look = kLooks[tier];
  // Body: a box 1 wide, 0.6 high, 0.7 deep standing on the origin, open at the top.
  TemplateNode body("Body");
  body.Scale({kSize, kSize, kSize})
      .Child(TemplateNode::Shape("Box", "Cube", look.body, {0, 0.3f, 0}, {1, 0.6f, 0.7f}))
      .Child(TemplateNode::Shape("Inside", "Cube", kInside, {0, 0.6f, 0}, {0.9f, 0.01f, 0.6f}))
      .Child(
          TemplateNode::Shape("Band L", "Cube", look.trim, {-0.3f, 0.3f, 0}, {0.08f, 0.62f, 0.72f}))
      .Child(
          TemplateNode::Shape("Band R", "Cube", look.trim, {0.3f, 0.3f, 0}, {0.08f, 0.62f, 0.72f}))
      .Child(
          TemplateNode::Shape("Lock", "Cube", look.trim, {0, 0.5f, 0.36f}, {0.16f, 0.2f, 0.04f}));

  // The lid's pivot is its back edge, so turning "Up" about X swings it open.
  TemplateNode lid("Up");
  lid.At(Vec3{0, 0.6f, -0.35f} * kSize)
      .Scale({kSize, kSize, kSize})
      .Child(TemplateNode::Shape("Lid", "Cube", look.body, {0, 0.1f, 0.35f}, {1.02f, 0.2f, 0.72f}))
      .Child(TemplateNode::Shape("Lid Band L", "Cube", look.trim, {-0.3f, 0.1f, 0.35f},
                                 {0.08f, 0.22f, 0.74f}))
      .Child(TemplateNode::Shape("Lid Band R", "Cube", look.trim, {0.3f, 0.1f, 0.35f},
                                 {0.08f, 0.22f, 0.74f}));
  for (int g = 0; g < look.gems; ++g) {
    const float x = (static_cast<float>(g) - 0.5f * static_cast<float>(look.gems - 1)) * 0.25f;
    lid.Child(TemplateNode::Shape("Gem " + std::to_string(g), "Sphere", kGem, {x, 0.12f, 0.72f},
                                  {0.1f, 0.1f, 0.06f}));
  }

  // Glow rising out of the open chest; the special one is the top tier's shower.
  TemplateNode effect("Effect");
  effect.At(Vec3{0, 0.7f, 0} * kSize)
      .Inactive()
      .Add("ParticleSystem", Emitter(1.5f, 1.2f, 30, 40, true));
  TemplateNode special("Special Effect");
  special.At(Vec3{0, 0.9f, 0} * kSize)
      .Inactive()
      .Add("ParticleSystem", Emitter(2.0f, 1.6f, 45, 80, true));
  TemplateNode sparks("Sparks");
  sparks.Add("ParticleSystem", Emitter(0.6f, 0.8f, 40, 30, true));
  special.Child(std::move(sparks));

  TemplateNode chest("Chest" + std::to_string(tier));
  chest.Child(std::move(body))
      .Child(std::move(lid))
      .Child(std::move(effect))
      .Child(std::move(special));
  return chest;
}

}  // namespace

void ChestSet::Build(AssetCatalog& c) {
  c.AddMaterial(kWood, Toon("#a8683a", "#5e3518", "#f0c090"));
  c.AddMaterial(kIron, Toon("#5b5f66", "#2c2f33", "#b0b6bf"));
  c.AddMaterial(kSilver, Toon("#d7dde4", "#8a939e", "#ffffff"));
  c.AddMaterial(kGold, Toon("#ffc52e", "#b07800", "#fff2b0"));
  c.AddMaterial(kGem, Toon("#3fd6ff", "#1776a8", "#e0fbff"));
  c.AddMaterial(kInside, Toon("#3a1e0c", "#1a0c04", "#6a3a1c"));
  for (int tier = 0; tier < kTiers; ++tier) c.AddTemplate(Path(tier), Chest(tier));

  // Played once at the hole when a silver or gold chest is earned; the pool takes
  // it back when the ring has played through.
  TemplateNode create("Chest Create");
  create.Add("ParticleSystem", Emitter(1.0f, 0.8f, 80, 60, false));
  TemplateNode ring("Ring");
  ring.Add("ParticleSystem", Emitter(0.4f, 0.6f, 50, 20, false));
  TemplateNode stars("Stars");
  stars.Add("ParticleSystem", Emitter(0.8f, 1.1f, 30, 24, false));
  create.Child(std::move(ring)).Child(std::move(stars));
  c.AddTemplate(kChestCreate, create);
}
