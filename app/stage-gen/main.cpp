// stage-gen: writes the stage, obstacle, effect and material assets from the course
// files, in the engine's canonical template form.
//
//   stage-gen [--assets DIR] [--courses DIR] [--check]

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/stage-gen/AssetCatalog.h"
#include "app/stage-gen/ChestSet.h"
#include "app/stage-gen/CourseSpec.h"
#include "app/stage-gen/EffectSet.h"
#include "app/stage-gen/GateSet.h"
#include "app/stage-gen/MaterialSet.h"
#include "app/stage-gen/PrefabSet.h"
#include "app/stage-gen/StageBuilder.h"
#include "app/stage-gen/TemplateWriter.h"
#include "engine/core/Resources.h"
#include "game/AssetPaths.h"

namespace fs = std::filesystem;

namespace {

// Looks at the folder itself, not at subfolders. Directory order is unspecified, so the sort makes
// the stages come in the same order on each machine.
std::vector<fs::path> CourseFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Stages are added last, after the sets whose materials and obstacle paths they name.
AssetCatalog Catalog(const fs::path& courses) {
  AssetCatalog catalog;
  MaterialSet::Build(catalog);
  EffectSet::Build(catalog);
  PrefabSet::Build(catalog);
  GateSet::Build(catalog);
  ChestSet::Build(catalog);
  for (const fs::path& file : CourseFiles(courses)) {
    // Must stay alive until Build returns, as the builder keeps only a reference to it.
    const CourseSpec course = CourseSpec::Load(file);
    catalog.AddTemplate(AssetPaths::StagePath(course.stage),
                        StageBuilder(course, file.string()).Build());
  }
  return catalog;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"stage-gen: writes the stages and the assets they are built from"};
  fs::path assets = HOLE_SOURCE_ASSETS;
  fs::path courses;
  bool check = false;
  app.add_option("--assets", assets, "Asset root to write into")->check(CLI::ExistingDirectory);
  app.add_option("--courses", courses, "Folder of course files (default: tools/courses)")
      ->check(CLI::ExistingDirectory);
  app.add_flag("--check", check, "Write nothing; fail when a file is not what the courses make");
  // Returns from main on a bad option and also after printing help.
  CLI11_PARSE(app, argc, argv);
  // Filled in after parsing so that it follows a custom --assets folder.
  if (courses.empty()) courses = assets / ".." / "tools" / "courses";

  try {
    // Has to precede the writer's work, which loads templates and materials through this root.
    eng::Resources::SetRoot(assets);
    TemplateWriter writer(assets, check);
    // The whole catalogue is built before the first write, so a bad course file stops the run with
    // the assets untouched. An error during writing leaves the files already written in place.
    const AssetCatalog catalog = Catalog(courses);
    for (const AssetCatalog::Asset& asset : catalog.assets()) writer.Write(asset);
    for (const std::string& f : writer.written()) std::cout << "wrote " << f << "\n";
    for (const std::string& f : writer.outdated()) std::cerr << "out of date: " << f << "\n";
    // Files are listed as outdated only in check mode, so a normal run that gets here returns 0.
    return writer.outdated().empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "stage-gen: " << e.what() << "\n";
    return 1;
  }
}
