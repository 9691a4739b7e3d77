#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace eng {

class Image;

// A video clip resource ("Videos/Promo"): a small JSON file that gives the clip's
// length in seconds and, for players that draw it, its pictures as texture resource
// paths shown one after another at frameRate, round and round for the clip's length:
// {"length": 12.5, "frameRate": 6, "frames": ["Videos/Promo/0", "Videos/Promo/1"]}.
struct VideoClip {
  static constexpr std::string_view kAssetExtension = ".json";
  static std::shared_ptr<VideoClip> LoadAsset(const std::filesystem::path& file,
                                              std::string_view resourcePath);
  std::string resourcePath;
  float length = 0;
  float frameRate = 0;
  std::vector<std::string> frames;

  // The picture on show `seconds` into the clip; empty for a clip without pictures.
  const std::string& FrameAt(float seconds) const;
};

// Plays a clip given by resource path, or a stream given by URL, on its object.
// The platform supplies the implementation; templates name it "VideoPlayer".
class VideoPlayer : public Component {
 public:
  const char* TypeName() const override { return "VideoPlayer"; }
  void Visit(FieldVisitor& v) override;

  // Choosing a clip clears the URL and the other way round; neither starts playback.
  void SetClip(std::string resourcePath);
  void SetUrl(std::string address);
  const std::string& clip() const { return clip_; }
  const std::string& url() const { return url_; }

  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool isPlaying() const = 0;

  // What Play started, in order: clip resource paths and URLs.
  const std::vector<std::string>& history() const { return history_; }
  // Raised when playback reaches the end of the clip (each time round when looping).
  Signal loopPointReached;
  bool isLooping = false;
  // The image the pictures are drawn on, if any.
  Ref<Image> surface;

 protected:
  void RecordPlay(const std::string& source) { history_.push_back(source); }

 private:
  std::string clip_;
  std::string url_;
  std::vector<std::string> history_;
};

}  // namespace eng
