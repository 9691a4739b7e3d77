#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

// A shader name and its named properties: floats, colours and textures (by resource
// path, with tiling and offset). Shared materials are assets loaded through
// Resources ("Theme/Jelly" from "Theme/Jelly.mat.json"), so every renderer holding
// the same asset sees a change made to it; a renderer's own instance is a copy.
//
// File format:
//   { "shader": "Toon/Jelly",
//     "floats":   { "_RimPower": 0.4 },
//     "colors":   { "_MainColor": "#db8f18" | [r, g, b, a] },
//     "textures": { "_MainTex": { "texture": "Theme/t_bg01_obj",
//                                 "scale": [1, 1], "offset": [0, 0] } } }
class Material {
 public:
  static constexpr std::string_view kAssetExtension = ".mat.json";
  static constexpr std::string_view kMainTexture = "_MainTex";
  // Flags (floats, on at 1) that say how a surface takes part in the frame. A
  // cut-out stamps its shape as an opening and draws nothing; what lies below the
  // ground is seen only through such openings and the ground only outside them; a
  // surface drawn in front is seen whatever stands between it and the camera.
  static constexpr std::string_view kStencilCutOut = "_StencilCutOut";
  static constexpr std::string_view kBelowGround = "_BelowGround";
  static constexpr std::string_view kGround = "_Ground";
  static constexpr std::string_view kDrawInFront = "_DrawInFront";
  // Off (0) for surfaces that cast no shadow; on for far scenery that always takes
  // the fewer facets of a round shape's low-detail twin.
  static constexpr std::string_view kCastShadows = "_CastShadows";
  static constexpr std::string_view kLowDetail = "_LowDetail";
  static std::shared_ptr<Material> LoadAsset(const std::filesystem::path& file,
                                             std::string_view resourcePath);
  // Throws AssetError naming `source` and the property at fault.
  static std::shared_ptr<Material> Parse(const std::string& text, const std::string& source);

  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}
  Material(const Material&) = default;
  // Never assigned over: the places FloatSlot hands out stay where they are.
  Material& operator=(const Material&) = delete;
  // A copy for one renderer; its name marks it as an instance.
  static std::shared_ptr<Material> InstanceOf(const Material& source);

  std::string name;
  std::string shader;

  struct TextureSlot {
    std::string texture;  // resource path; empty for none
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
    bool operator==(const TextureSlot&) const = default;
  };

  bool HasProperty(std::string_view property) const;

  // Unknown properties read as 0, a clear colour, no texture and tiling (1, 1).
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  // Where a float property's value is kept, made (as 0) if it is not there yet: a value
  // set every frame, as a tween sets one, is then set without a search by name.
  // Valid as long as the material, as no property is ever removed.
  float& FloatSlot(std::string_view property);
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, const Color& value);
  std::string GetTexture(std::string_view property) const;
  void SetTexture(std::string_view property, std::string resourcePath);
  Vec2 GetTextureScale(std::string_view property) const;
  void SetTextureScale(std::string_view property, const Vec2& scale);
  Vec2 GetTextureOffset(std::string_view property) const;
  void SetTextureOffset(std::string_view property, const Vec2& offset);

  std::string mainTexture() const { return GetTexture(kMainTexture); }
  void SetMainTexture(std::string resourcePath) {
    SetTexture(kMainTexture, std::move(resourcePath));
  }
  Vec2 mainTextureScale() const { return GetTextureScale(kMainTexture); }
  void SetMainTextureScale(const Vec2& scale) { SetTextureScale(kMainTexture, scale); }

  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, TextureSlot, std::less<>>& textures() const { return textures_; }

 private:
  TextureSlot& Slot(std::string_view property);
  const TextureSlot* FindSlot(std::string_view property) const;

  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
};

}  // namespace eng
