#include "publisher/CPVideoList.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/core/JsonValue.h"
#include "engine/core/Resources.h"

namespace Larkspur {

namespace {

using Json = nlohmann::json;

// Keeps a reference to the entry, so it must not outlive the parsed document.
class EntryReader {
 public:
  EntryReader(const std::filesystem::path& file, size_t index, const Json& entry)
      : where_(file.string() + ", entry " + std::to_string(index)), entry_(entry) {
    if (!entry.is_object()) Fail("", "an object { ... }");
    // Unknown members are refused, so a misspelt name is reported instead of being read as a
    // missing one.
    static const std::set<std::string> known{"name", "videoClip", "weight", "iosUrl", "androidUrl"};
    for (const auto& [key, value] : entry.items())
      if (!known.count(key)) Fail(key, "one of name, videoClip, weight, iosUrl, androidUrl");
  }

  // A missing member gives empty text; one of another type, null included, throws.
  std::string Text(const char* key) const {
    auto it = entry_.find(key);
    if (it == entry_.end()) return {};
    if (!it->is_string()) Fail(key, "a text");
    return it->get<std::string>();
  }

  float Weight() const {
    auto it = entry_.find("weight");
    // With weight 0 the entry stays in the list, but a weighted draw does not land on it.
    if (it == entry_.end()) return 0;
    // Beyond the float range a weight would turn infinite and take every draw.
    const std::optional<float> weight = eng::JsonFloat(*it);
    if (!weight || *weight < 0) Fail("weight", "a number, 0 or more");
    return *weight;
  }

 private:
  // Builds messages such as: file, entry 2, "weight": expected a number, 0 or more. Entries count
  // from 0, and an empty key leaves the member out.
  [[noreturn]] void Fail(const std::string& key, const std::string& expected) const {
    const std::string field = key.empty() ? "" : ", \"" + key + "\"";
    throw eng::AssetError(where_ + field + ": expected " + expected);
  }

  std::string where_;
  const Json& entry_;
};

VideoAndUrl ReadEntry(const std::filesystem::path& file, size_t index, const Json& entry) {
  const EntryReader reader(file, index, entry);
  VideoAndUrl v;
  v.name = reader.Text("name");
  const std::string clip = reader.Text("videoClip");
  // Without a path the clip stays null, and CPButton later removes such an entry.
  if (!clip.empty()) v.videoClip = eng::Resources::Load<eng::VideoClip>(clip);
  v.weight = reader.Weight();
  v.iosUrl = reader.Text("iosUrl");
  v.androidUrl = reader.Text("androidUrl");
  return v;
}

}  // namespace

std::shared_ptr<CPVideoList> CPVideoList::LoadAsset(const std::filesystem::path& file,
                                                    std::string_view) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw eng::AssetError(file.string() + ": cannot be read");
  std::string why;
  const std::optional<Json> parsed = eng::ParseJson<Json>(
      {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, why);
  if (!parsed) throw eng::AssetError(file.string() + ": " + why);
  const Json& root = *parsed;
  if (!root.is_object()) throw eng::AssetError(file.string() + ": not a JSON object");
  auto list = std::make_shared<CPVideoList>();
  const auto entries = root.find("list");
  if (entries == root.end()) return list;
  if (!entries->is_array()) throw eng::AssetError(file.string() + ", \"list\": expected a list");
  for (size_t i = 0; i < entries->size(); ++i)
    list->list.push_back(ReadEntry(file, i, (*entries)[i]));
  return list;
}

}  // namespace Larkspur
