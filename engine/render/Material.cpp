/*
 * Turns JSON text into a material and serves its properties by name. Parse checks the shape of the
 * text section by section through a Reader, which throws AssetError at the first value that does
 * not fit, so a caller gets a complete material or none. Floats, colours and texture slots live in
 * separate maps: getters look a name up and fall back to a default without adding it, while
 * setters add a missing name. Each texture property shares one slot for its path, scale and
 * offset.
 */
#include "engine/render/Material.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/JsonValue.h"
#include "engine/core/Resources.h"

namespace eng {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" or "#rrggbbaa".
bool ParseHexColor(const std::string& text, Color& out) {
  // The length check also guarantees that each step of the loop below finds a full pair of digits.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float channels[4] = {0, 0, 0, 1};
  for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Two digits make 0 to 255, scaled to 0 to 1: "db" is 13 * 16 + 11 = 219, giving about 0.859.
    // Alpha keeps its 1 when only six digits are given.
    channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = Color(channels[0], channels[1], channels[2], channels[3]);
  return true;
}

// Holds only the source name, which prefixes each error; the JSON itself is passed to each call.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw AssetError(source_ + ": " + where + ": expected " + what);
  }

  // A missing section reads as an empty record, so its loop in Parse runs zero times. The empty
  // object is static because the result is a reference that must outlive the call.
  const Json& Section(const Json& root, const char* key) const {
    static const Json empty = Json::object();
    auto it = root.find(key);
    if (it == root.end()) return empty;
    if (!it->is_object()) Fail(std::string("\"") + key + "\"", "a record of properties");
    return *it;
  }

  std::vector<float> Numbers(const Json& j, const std::string& where, size_t minCount,
                             size_t maxCount) const {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
      Fail(where, "a list of " + std::to_string(minCount) +
                      (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers");
    std::vector<float> out;
    for (const Json& n : j) out.push_back(Number(n, where));
    return out;
  }

  float Number(const Json& j, const std::string& where) const {
    if (!j.is_number()) Fail(where, "a number");
    // A JSON number can still have no float value to give, in which case JsonFloat returns nothing
    // and loading fails here.
    const std::optional<float> v = JsonFloat(j);
    if (!v) Fail(where, kExpectedFloat);
    return *v;
  }

  Color ColorValue(const Json& j, const std::string& where) const {
    Color c;
    if (j.is_string()) {
      if (!ParseHexColor(j.get<std::string>(), c)) Fail(where, "\"#rrggbb\" or \"#rrggbbaa\"");
      return c;
    }
    // Three numbers leave alpha at 1. Unlike hex digits, list numbers are used as they are, so
    // full red is 1 and not 255.
    const auto v = Numbers(j, where, 3, 4);
    return Color(v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f);
  }

  // A missing key keeps the fallback, but a key that is present must hold exactly two numbers.
  Vec2 Pair(const Json& slot, const char* key, Vec2 fallback, const std::string& where) const {
    auto it = slot.find(key);
    if (it == slot.end()) return fallback;
    const auto v = Numbers(*it, where + "." + key, 2, 2);
    return {v[0], v[1]};
  }

 private:
  std::string source_;
};

}  // namespace

std::shared_ptr<Material> Material::LoadAsset(const std::filesystem::path& file,
                                              std::string_view resourcePath) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  auto m = Parse(text.str(), file.string());
  // Parse leaves the name empty, so it is set here from the resource path, not the file path.
  m->name = std::string(resourcePath);
  return m;
}

std::shared_ptr<Material> Material::Parse(const std::string& text, const std::string& source) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    // Parse errors and numbers beyond the double range (1e400) alike.
    throw AssetError(source + ": invalid JSON: " + e.what());
  }
  Reader r(source);
  if (!root.is_object()) r.Fail("top level", "a record");
  auto m = std::make_shared<Material>();
  if (auto s = root.find("shader"); s != root.end()) {
    if (!s->is_string()) r.Fail("\"shader\"", "a text");
    m->shader = s->get<std::string>();
  }
  for (const auto& [key, value] : r.Section(root, "floats").items()) {
    m->floats_[key] = r.Number(value, "floats." + key);
  }
  for (const auto& [key, value] : r.Section(root, "colors").items())
    m->colors_[key] = r.ColorValue(value, "colors." + key);
  for (const auto& [key, value] : r.Section(root, "textures").items()) {
    const std::string where = "textures." + key;
    if (!value.is_object()) r.Fail(where, "a record with \"texture\", \"scale\", \"offset\"");
    // Starts from the slot defaults, so a record may leave out any of its three keys.
    TextureSlot slot;
    if (auto t = value.find("texture"); t != value.end()) {
      if (!t->is_string()) r.Fail(where + ".texture", "a resource path");
      slot.texture = t->get<std::string>();
    }
    slot.scale = r.Pair(value, "scale", slot.scale, where);
    slot.offset = r.Pair(value, "offset", slot.offset, where);
    m->textures_[key] = slot;
  }
  return m;
}

std::shared_ptr<Material> Material::InstanceOf(const Material& source) {
  auto m = std::make_shared<Material>(source);
  m->name = source.name + " (Instance)";
  return m;
}

bool Material::HasProperty(std::string_view property) const {
  return floats_.contains(property) || colors_.contains(property) || textures_.contains(property);
}

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
  // Tweens set the same few properties every frame: only a new one costs a string.
  if (auto it = floats_.find(property); it != floats_.end()) {
    it->second = value;
    return;
  }
  floats_.emplace(std::string(property), value);
}

// The reference stays good while other properties are added because std::map never moves its
// nodes.
float& Material::FloatSlot(std::string_view property) {
  if (auto it = floats_.find(property); it != floats_.end()) return it->second;
  return floats_.emplace(std::string(property), 0.0f).first->second;
}

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color() : it->second;
}

void Material::SetColor(std::string_view property, const Color& value) {
  if (auto it = colors_.find(property); it != colors_.end()) {
    it->second = value;
    return;
  }
  colors_.emplace(std::string(property), value);
}

// Null tells the getters to use their defaults; reading through Slot instead would add the
// property.
const Material::TextureSlot* Material::FindSlot(std::string_view property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : &it->second;
}

// Adds a slot with defaults when the name is new, so setting only a scale also makes HasProperty
// true and leaves the texture path empty.
Material::TextureSlot& Material::Slot(std::string_view property) {
  auto it = textures_.find(property);
  if (it != textures_.end()) return it->second;
  return textures_.emplace(std::string(property), TextureSlot{}).first->second;
}

std::string Material::GetTexture(std::string_view property) const {
  const TextureSlot* s = FindSlot(property);
  return s ? s->texture : std::string();
}

void Material::SetTexture(std::string_view property, std::string resourcePath) {
  Slot(property).texture = std::move(resourcePath);
}

Vec2 Material::GetTextureScale(std::string_view property) const {
  const TextureSlot* s = FindSlot(property);
  return s ? s->scale : Vec2(1, 1);
}

void Material::SetTextureScale(std::string_view property, const Vec2& scale) {
  Slot(property).scale = scale;
}

Vec2 Material::GetTextureOffset(std::string_view property) const {
  const TextureSlot* s = FindSlot(property);
  return s ? s->offset : Vec2(0, 0);
}

void Material::SetTextureOffset(std::string_view property, const Vec2& offset) {
  Slot(property).offset = offset;
}

}  // namespace eng
