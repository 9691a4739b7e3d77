#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Which top-level folders each source folder may include from. The engine is a layer of its
// own; the game folders follow the subsystems' order of dependence (game flow at the top,
// publisher services beside it and apart from play); the executables may use everything.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"engine", {"engine"}},
    {"game", {"engine", "game", "hole", "obstacles", "course", "hud", "stage", "publisher"}},
    {"hole", {"engine", "game", "hole", "obstacles"}},
    {"obstacles", {"engine", "game", "hole", "obstacles"}},
    {"course", {"engine", "game", "hole", "hud", "course"}},
    {"hud", {"engine", "game", "hole", "obstacles", "hud"}},
    {"stage", {"engine", "game", "hole", "obstacles", "course", "stage"}},
    {"publisher", {"engine", "publisher"}},
    {"app", {"engine", "game", "hole", "obstacles", "course", "hud", "stage", "publisher", "app"}},
};

// System headers that belong to one place only: GL to the renderer's backend folder, the
// window and input library to the platform layer.
struct OnlyIn {
  std::regex header;
  std::vector<std::string> folders;
};

struct Include {
  fs::path file;
  int line;
  std::string text;
};

std::vector<Include> Includes(const fs::path& root, const std::string& folder) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".inl") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (std::regex_search(line, m, kInclude))
        found.push_back({fs::relative(entry.path(), root), n, m[1].str() + m[2].str()});
    }
  }
  return found;
}

TEST(LayeringTest, EachFolderIncludesOnlyTheLayersItMayUse) {
  const fs::path root = HOLE_TEST_SOURCE_DIR;
  for (const auto& [folder, allowed] : kAllowed) {
    for (const Include& inc : Includes(root, folder)) {
      if (inc.text[0] != '"') continue;
      const std::string path = inc.text.substr(1);
      const size_t slash = path.find('/');
      // A header beside the including file.
      if (slash == std::string::npos) continue;
      const std::string top = path.substr(0, slash);
      if (!kAllowed.count(top)) continue;
      EXPECT_TRUE(allowed.count(top))
          << inc.file.string() << ":" << inc.line << ": " << folder << "/ may not include " << path;
    }
  }
}

TEST(LayeringTest, GraphicsAndWindowHeadersStayInTheirLayer) {
  const fs::path root = HOLE_TEST_SOURCE_DIR;
  const OnlyIn rules[] = {
      {std::regex(R"(^<(epoxy|GL|GLES\d*|EGL)/)"), {"engine/render/gl/"}},
      // The backend may make its GL context through the window library.
      {std::regex(R"(^<SDL)"), {"engine/platform/", "engine/render/gl/"}},
  };
  for (const auto& [folder, allowed] : kAllowed) {
    for (const Include& inc : Includes(root, folder)) {
      for (const OnlyIn& rule : rules) {
        if (!std::regex_search(inc.text, rule.header)) continue;
        const bool inPlace =
            std::any_of(rule.folders.begin(), rule.folders.end(),
                        [&](const std::string& f) { return inc.file.string().starts_with(f); });
        EXPECT_TRUE(inPlace) << inc.file.string() << ":" << inc.line << ": " << inc.text.substr(1)
                             << " belongs in " << rule.folders.front() << " only";
      }
    }
  }
}

// The rules above would pass on an empty tree; make sure they see the real one.
TEST(LayeringTest, TheScanSeesEveryFolder) {
  const fs::path root = HOLE_TEST_SOURCE_DIR;
  for (const auto& [folder, allowed] : kAllowed)
    EXPECT_FALSE(Includes(root, folder).empty()) << folder;
}

}  // namespace
