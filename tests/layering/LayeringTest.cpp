#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up: a file may include its own layer and the layers below.
// The engine knows no game; the publisher's services stand apart from play; the game's
// vocabulary (definitions, asset paths, saved data, the camera rig) sits under every
// subsystem; the subsystems follow the hole's way through a stage; the game flow that
// prepares and runs a stage sits above them all; the executables use everything.
// A layer is a list of path prefixes; the longest prefix that fits a file places it.
struct Layer {
  std::string name;
  std::vector<std::string> prefixes;
};

const std::vector<Layer> kLayers = {
    {"engine", {"engine/"}},
    {"publisher services", {"publisher/"}},
    {"game vocabulary",
     {"game/AssetPaths.", "game/CameraControl.", "game/Definition.", "game/SaveManager.",
      "game/Util."}},
    {"obstacles", {"obstacles/"}},
    {"hole", {"hole/"}},
    {"overlay", {"hud/"}},
    {"course", {"course/"}},
    {"stage", {"stage/"}},
    {"game flow", {"game/"}},
    {"executables", {"app/"}},
};

// Today's includes against the layers, each a call up that should become a call from
// above or a notification. The list may only shrink: a new include against the layers
// fails, and so does an entry here once its include is gone.
const std::set<std::pair<std::string, std::string>> kExceptions = {
    {"course/StageCheckPoint.cpp", "game/GameManager.h"},
    {"hole/Hole.cpp", "game/GameManager.h"},
    {"hole/HoleDragInput.cpp", "game/GameManager.h"},
    {"hole/HoleSubMagnet.cpp", "game/GameManager.h"},
    {"hole/HoleTrigger.cpp", "game/GameManager.h"},
    {"hole/VeerManualTranslate.cpp", "game/GameManager.h"},
    {"hud/EndScreen.cpp", "game/GameManager.h"},
    {"hud/GameCanvas.cpp", "game/GameManager.h"},
    {"hud/PlayOverlay.cpp", "game/GameManager.h"},
    {"obstacles/Obstacle.cpp", "game/GameManager.h"},
    {"obstacles/Obstacle.cpp", "hole/GroundControl.h"},
    {"obstacles/Obstacle.cpp", "hole/Hole.h"},
    {"obstacles/ObstacleControl.cpp", "game/GameManager.h"},
    {"obstacles/SplitArea.cpp", "game/GameManager.h"},
    {"obstacles/SplitArea.cpp", "hole/Hole.h"},
    {"stage/StageSimulator.cpp", "game/GameManager.h"},
};

const std::vector<std::string> kSourceFolders = {
    "engine", "publisher", "game", "obstacles", "hole", "hud", "course", "stage", "app"};

// The layer's index, or -1 for a path no layer holds (a system or library header).
int LayerOf(const std::string& path) {
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < kLayers.size(); ++i) {
    for (const std::string& prefix : kLayers[i].prefixes) {
      if (path.starts_with(prefix) && prefix.size() > bestLength) {
        best = static_cast<int>(i);
        bestLength = prefix.size();
      }
    }
  }
  return best;
}

struct Include {
  std::string file;  // relative to the source root
  int line;
  std::string text;  // with its opening < or "
  // The included file relative to the source root; empty for <...> includes.
  std::string target;
};

std::vector<std::string> SourceFiles(const fs::path& root, const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cpp" || ext == ".h" || ext == ".inl")
      files.push_back(fs::relative(entry.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<Include> Includes(const fs::path& root, const std::string& folder) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> found;
  for (const std::string& file : SourceFiles(root, folder)) {
    std::ifstream in(root / file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      std::string target;
      if (m[1] == "\"") {
        const std::string path = m[2].str();
        // A header named without a folder lies beside the including file.
        target = path.find('/') == std::string::npos
                     ? (fs::path(file).parent_path() / path).generic_string()
                     : path;
      }
      found.push_back({file, n, m[1].str() + m[2].str(), target});
    }
  }
  return found;
}

std::vector<Include> AllIncludes() {
  std::vector<Include> all;
  for (const std::string& folder : kSourceFolders) {
    std::vector<Include> found = Includes(HOLE_TEST_SOURCE_DIR, folder);
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

TEST(LayeringTest, EverySourceFileHasALayer) {
  for (const std::string& folder : kSourceFolders)
    for (const std::string& file : SourceFiles(HOLE_TEST_SOURCE_DIR, folder))
      EXPECT_GE(LayerOf(file), 0) << file << " lies in no layer";
}

TEST(LayeringTest, NoFileIncludesALayerAboveItsOwnUnlessListed) {
  for (const Include& inc : AllIncludes()) {
    const int to = LayerOf(inc.target);
    if (to < 0) continue;
    const int from = LayerOf(inc.file);
    if (to <= from) continue;
    EXPECT_TRUE(kExceptions.count({inc.file, inc.target}))
        << inc.file << ":" << inc.line << ": " << kLayers[static_cast<size_t>(from)].name
        << " may not include " << inc.target << " (" << kLayers[static_cast<size_t>(to)].name
        << "); call down from above or raise a notification instead";
  }
}

TEST(LayeringTest, EveryListedExceptionStillExists) {
  std::set<std::pair<std::string, std::string>> upward;
  for (const Include& inc : AllIncludes())
    if (LayerOf(inc.target) > LayerOf(inc.file)) upward.insert({inc.file, inc.target});
  for (const auto& [file, target] : kExceptions)
    EXPECT_TRUE(upward.count({file, target}))
        << file << " no longer includes " << target
        << " against the layers: take it off the list of exceptions";
}

TEST(LayeringTest, GraphicsAndWindowHeadersStayInTheirLayer) {
  struct OnlyIn {
    std::regex header;
    std::vector<std::string> folders;
  };
  const OnlyIn rules[] = {
      {std::regex(R"(^<(epoxy|GL|GLES\d*|EGL)/)"), {"engine/render/gl/"}},
      // The backend may make its GL context through the window library.
      {std::regex(R"(^<SDL)"), {"engine/platform/", "engine/render/gl/"}},
  };
  for (const Include& inc : AllIncludes()) {
    for (const OnlyIn& rule : rules) {
      if (!std::regex_search(inc.text, rule.header)) continue;
      const bool inPlace =
          std::any_of(rule.folders.begin(), rule.folders.end(),
                      [&](const std::string& f) { return inc.file.starts_with(f); });
      EXPECT_TRUE(inPlace) << inc.file << ":" << inc.line << ": " << inc.text.substr(1)
                           << " belongs in " << rule.folders.front() << " only";
    }
  }
}

// The rules above would pass on an empty tree; make sure they see the real one.
TEST(LayeringTest, TheScanSeesEveryFolder) {
  for (const std::string& folder : kSourceFolders)
    EXPECT_FALSE(Includes(HOLE_TEST_SOURCE_DIR, folder).empty()) << folder;
}

}  // namespace
