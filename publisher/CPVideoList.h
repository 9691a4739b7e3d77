#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "publisher/VideoAndUrl.h"

namespace Larkspur {

// The cross-promotion list, a JSON resource ("VideoList"):
//   {"list": [{"name": ..., "videoClip": "Videos/...", "weight": 3,
//              "iosUrl": ..., "androidUrl": ...}, ...]}
// Every member of an entry may be left out; "videoClip" is a video clip resource path.
class CPVideoList {
 public:
  static constexpr std::string_view kAssetExtension = ".json";
  // Throws eng::AssetError naming the file, the entry and the member on a malformed list.
  static std::shared_ptr<CPVideoList> LoadAsset(const std::filesystem::path& file,
                                                std::string_view resourcePath);

  int count() const { return static_cast<int>(list.size()); }
  const VideoAndUrl& Item(int i) const { return list[static_cast<size_t>(i)]; }

  std::vector<VideoAndUrl> list;
};

}  // namespace Larkspur
