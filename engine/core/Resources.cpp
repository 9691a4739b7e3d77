/*
 * Maps resource paths to files under one asset root and holds what the header's loading templates
 * share: a cache keyed by type and path, and the last error text. One non-recursive mutex guards
 * both, so code that holds it must not call a method that locks it.
 */
#include "engine/core/Resources.h"

#include <spdlog/spdlog.h>

namespace eng {

namespace fs = std::filesystem;

namespace {
fs::path& RootPath() {
  static fs::path root = ENG_DEFAULT_ASSET_ROOT;
  return root;
}
std::string& LastErrorText() {
  static std::string text;
  return text;
}
}  // namespace

void Resources::SetRoot(const fs::path& root) {
  std::error_code ec;
  fs::path canon = fs::weakly_canonical(root, ec);
  // Resolve compares canonical paths against this root, so it is stored in canonical form where
  // that can be had.
  RootPath() = ec ? root : canon;
  // Cache keys do not include the root, so entries from the old one would otherwise answer for the
  // new.
  ClearCache();
}

void Resources::ChooseRoot(const std::optional<fs::path>& flag, const fs::path& executableDir,
                           const fs::path& sourceAssets) {
  if (flag) {
    SetRoot(*flag);
    return;
  }
  std::error_code ec;
  const fs::path beside = executableDir / "assets";
  SetRoot(fs::is_directory(beside, ec) ? beside : sourceAssets);
}

const fs::path& Resources::Root() {
  return RootPath();
}

std::optional<fs::path> Resources::Resolve(std::string_view resourcePath,
                                           std::string_view extension, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<fs::path> {
    if (error) *error = why;
    return std::nullopt;
  };
  const std::string quoted = "resource \"" + std::string(resourcePath) + "\"";
  if (resourcePath.empty()) return fail("empty resource path");
  const fs::path rel(resourcePath);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
    return fail(quoted + " is not a relative path");
  // Compares whole path components, so a name such as "a..b" passes while "a/../b" is refused.
  for (const auto& part : rel)
    if (part == "..") return fail(quoted + " leaves the asset root");
  fs::path file = Root() / rel;
  // Appends without a separator: "Stages/12" with ".json" becomes "Stages/12.json".
  file += std::string(extension);
  std::error_code ec;
  const fs::path canon = fs::weakly_canonical(file, ec);
  if (!ec) {
    // Symbolic links may not lead outside either.
    auto [rootEnd, unused] =
        std::mismatch(Root().begin(), Root().end(), canon.begin(), canon.end());
    // The root must be used up component by component, so a sibling folder "assets2" does not
    // count as inside "assets".
    if (rootEnd != Root().end()) return fail(quoted + " leaves the asset root");
  }
  if (!fs::is_regular_file(file, ec))
    return fail(quoted + " is missing (no " + file.string() + ")");
  return file;
}

void Resources::UnloadUnusedAssets() {
  std::lock_guard lock(Mutex());
  // A count of 1 is the cache's own reference. Holding the lock keeps a load from copying the
  // pointer between the test and the erase.
  std::erase_if(Cache(), [](const auto& kv) { return kv.second.use_count() == 1; });
}

void Resources::ClearCache() {
  std::lock_guard lock(Mutex());
  // Assets still held elsewhere live on, but the next load of the same path makes a second copy.
  Cache().clear();
}

std::string Resources::LastError() {
  std::lock_guard lock(Mutex());
  return LastErrorText();
}

void Resources::SetLastError(const std::string& error) {
  spdlog::warn("{}", error);
  std::lock_guard lock(Mutex());
  LastErrorText() = error;
}

std::map<Resources::CacheKey, std::shared_ptr<void>>& Resources::Cache() {
  static std::map<CacheKey, std::shared_ptr<void>> cache;
  return cache;
}

std::mutex& Resources::Mutex() {
  static std::mutex m;
  return m;
}

}  // namespace eng
