/*
 * Loads a video clip from a JSON file as a length and an optional list of picture paths, and works
 * out which picture belongs to a moment. Anything malformed in the fields it reads throws an
 * AssetError that starts with the file's path, so no half-read clip is returned. The player names
 * its source by a clip path or an address, and setting one clears the other.
 */
#include "engine/platform/VideoPlayer.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Field.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Resources.h"
#include "engine/ui/Image.h"

namespace eng {

namespace {
// Without "frames" the clip keeps an empty list and its rate is not looked at. With it, a valid
// "frameRate" is required even if the list is empty.
void ReadFrames(const std::filesystem::path& file, const nlohmann::json& j, VideoClip& clip) {
  const auto frames = j.find("frames");
  if (frames == j.end()) return;
  const auto rate = j.find("frameRate");
  const std::optional<float> fps = rate == j.end() ? std::nullopt : JsonFloat(*rate);
  // Written as a negated comparison so that NaN would be refused too.
  if (!fps || !(*fps > 0))
    throw AssetError(file.string() + ", field \"frameRate\": expected pictures per second > 0");
  if (!frames->is_array())
    throw AssetError(file.string() + ", field \"frames\": expected a list of texture paths");
  for (const auto& frame : *frames) {
    if (!frame.is_string() || frame.get<std::string>().empty())
      throw AssetError(file.string() + ", field \"frames\": expected a list of texture paths");
    clip.frames.push_back(frame.get<std::string>());
  }
  clip.frameRate = *fps;
}
}  // namespace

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
  // A length of 0 is accepted.
  if (!seconds || *seconds < 0)
    throw AssetError(file.string() + ", field \"length\": expected a number of seconds >= 0");
  auto clip = std::make_shared<VideoClip>();
  clip->resourcePath = std::string(resourcePath);
  clip->length = *seconds;
  ReadFrames(file, j, *clip);
  return clip;
}

// Pictures repeat from the first once the list runs out, whatever the clip's length. With 4 frames
// at 10 per second, 0.75 s gives 7.5, floored to 7, and 7 % 4 picks index 3. Times below zero
// count as 0.
const std::string& VideoClip::FrameAt(float seconds) const {
  // Static because a reference to it is returned and must outlive the call.
  static const std::string none;
  if (frames.empty()) return none;
  const auto n = static_cast<long long>(std::floor(std::max(seconds, 0.0f) * frameRate));
  return frames[static_cast<size_t>(n % static_cast<long long>(frames.size()))];
}

// Passes the fields themselves, not the setters, so the one-source rule is not applied here.
void VideoPlayer::Visit(FieldVisitor& v) {
  v.Field("clip", clip_);
  v.Field("url", url_);
  v.Field("isLooping", isLooping);
  v.Field("surface", surface);
}

void VideoPlayer::SetClip(std::string resourcePath) {
  // An empty path leaves the player with neither source.
  clip_ = std::move(resourcePath);
  url_.clear();
}

void VideoPlayer::SetUrl(std::string address) {
  url_ = std::move(address);
  clip_.clear();
}

}  // namespace eng
