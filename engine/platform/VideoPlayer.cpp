#include "engine/platform/VideoPlayer.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Field.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Resources.h"

namespace eng {

std::shared_ptr<VideoClip> VideoClip::LoadAsset(const std::filesystem::path& file,
                                                std::string_view resourcePath) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string() + ": cannot be read");
  std::string why;
  const std::optional<nlohmann::json> parsed = ParseJson<nlohmann::json>(
      {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, why);
  if (!parsed) throw AssetError(file.string() + ": " + why);
  const nlohmann::json& j = *parsed;
  if (!j.is_object()) throw AssetError(file.string() + ": not a JSON object");
  const auto length = j.find("length");
  // Beyond the float range a length would turn infinite: a clip that never ends.
  const std::optional<float> seconds = length == j.end() ? std::nullopt : JsonFloat(*length);
  if (!seconds || *seconds < 0)
    throw AssetError(file.string() + ", field \"length\": expected a number of seconds >= 0");
  auto clip = std::make_shared<VideoClip>();
  clip->resourcePath = std::string(resourcePath);
  clip->length = *seconds;
  return clip;
}

void VideoPlayer::Visit(FieldVisitor& v) {
  v.Field("clip", clip_);
  v.Field("url", url_);
  v.Field("isLooping", isLooping);
}

void VideoPlayer::SetClip(std::string resourcePath) {
  clip_ = std::move(resourcePath);
  url_.clear();
}

void VideoPlayer::SetUrl(std::string address) {
  url_ = std::move(address);
  clip_.clear();
}

}  // namespace eng
