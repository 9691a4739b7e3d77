#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>

namespace eng {

// A malformed asset: the message names the file and what is wrong.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Loads assets by resource path without extension ("Stages/12", "Theme/Jelly")
// from the asset root. An asset type T provides
//   static constexpr std::string_view kAssetExtension;   // ".json"
//   static std::shared_ptr<T> LoadAsset(const std::filesystem::path& file,
//                                       std::string_view resourcePath);  // throws AssetError
class Resources {
 public:
  // The asset root: --assets, else "assets" beside the executable, else the source tree's,
  // which the program names. Until one is chosen it is the build's default, so tests and
  // tools that never choose one still find the assets.
  static void SetRoot(const std::filesystem::path& root);
  static void ChooseRoot(const std::optional<std::filesystem::path>& flag,
                         const std::filesystem::path& executableDir,
                         const std::filesystem::path& sourceAssets);
  static const std::filesystem::path& Root();

  // The file for a resource path, or nullopt when the path would leave the root
  // or the file does not exist (error says which).
  static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                                      std::string_view extension,
                                                      std::string* error = nullptr);

  // Cached; null when missing or malformed, with the reason in LastError() and the log.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view resourcePath) {
    std::string error;
    auto asset = TryLoad<T>(resourcePath, error);
    if (!asset) SetLastError(error);
    return asset;
  }
  // As Load, but a missing or malformed asset throws AssetError.
  template <class T>
  static std::shared_ptr<T> LoadOrThrow(std::string_view resourcePath) {
    std::string error;
    auto asset = TryLoad<T>(resourcePath, error);
    if (!asset) throw AssetError(error);
    return asset;
  }

  // Drops cached assets that nothing else holds.
  static void UnloadUnusedAssets();
  static void ClearCache();
  static std::string LastError();

 private:
  template <class T>
  static std::shared_ptr<T> TryLoad(std::string_view resourcePath, std::string& error) {
    const std::string key = std::string(resourcePath);
    {
      std::lock_guard lock(Mutex());
      auto& cache = Cache();
      auto it = cache.find({std::type_index(typeid(T)), key});
      if (it != cache.end()) return std::static_pointer_cast<T>(it->second);
    }
    auto file = Resolve(resourcePath, T::kAssetExtension, &error);
    if (!file) return nullptr;
    std::shared_ptr<T> asset;
    try {
      asset = T::LoadAsset(*file, resourcePath);
    } catch (const std::exception& e) {
      error = e.what();
      return nullptr;
    }
    if (!asset) {
      error = "resource \"" + key + "\" could not be loaded from " + file->string();
      return nullptr;
    }
    std::lock_guard lock(Mutex());
    Cache()[{std::type_index(typeid(T)), key}] = asset;
    return asset;
  }
  using CacheKey = std::pair<std::type_index, std::string>;
  static std::map<CacheKey, std::shared_ptr<void>>& Cache();
  static std::mutex& Mutex();
  static void SetLastError(const std::string& error);
};

}  // namespace eng
