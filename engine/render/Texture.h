#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

// A PNG picture known by its resource path ("Theme/t_bg01_road"). Only its size is
// read here; the renderer decodes the pixels when it uploads them.
class Texture {
 public:
  static constexpr std::string_view kAssetExtension = ".png";
  static std::shared_ptr<Texture> LoadAsset(const std::filesystem::path& file,
                                            std::string_view resourcePath);

  Texture(std::string resourcePath, std::filesystem::path file, int width, int height);

  const std::string& resourcePath() const { return resourcePath_; }
  const std::filesystem::path& file() const { return file_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::string resourcePath_;
  std::filesystem::path file_;
  int width_;
  int height_;
};

}  // namespace eng
