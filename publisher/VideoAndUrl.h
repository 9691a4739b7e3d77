#pragma once

#include <memory>
#include <string>

#include "engine/platform/VideoPlayer.h"

namespace Larkspur {

// One cross-promotion: another of the publisher's games, its video and store pages.
struct VideoAndUrl {
  std::string name;
  // Null when the list names no clip or the clip resource is missing.
  std::shared_ptr<const eng::VideoClip> videoClip;
  float weight = 0;
  std::string iosUrl;
  std::string androidUrl;

  const std::string& url() const { return androidUrl; }
};

}  // namespace Larkspur
