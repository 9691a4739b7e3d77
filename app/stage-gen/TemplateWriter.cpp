/*
 * Brings generated JSON into the form the engine itself would save, then compares it with the file
 * on disk. Write takes materials through a parse check and templates through CanonicalTemplate,
 * and both end in Emit, which skips, lists or writes the file. Assets must arrive with nested
 * templates before those that use them, because loading resolves them from disk.
 */
#include "app/stage-gen/TemplateWriter.h"

#include <fstream>
#include <sstream>

#include "app/stage-gen/EndLabels.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/TextFileWriter.h"
#include "engine/render/Material.h"
#include "obstacles/ObstaclePartitionMatch.h"

namespace {

// A file that cannot be opened reads as empty, so it counts as different from any generated text.
// Binary mode keeps line endings as they are, for an exact comparison.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds the template under a switched-off holder, so no component wakes up and
// nothing but the authored values reaches the saved text.
std::string SaveOnce(const std::string& text, const std::string& source) {
  eng::Scene scene;
  eng::GameObject* holder = scene.CreateObject("Workbench");
  // Must come before Instantiate, or the new objects would start out under an active parent.
  holder->SetActive(false);
  auto tmpl = eng::Template::Parse(text, source);
  eng::GameObject* root = eng::Instantiate(scene, *tmpl, &holder->transform());
  // Only the first problem reaches the error message.
  for (auto* match : root->GetComponentsInChildren<ObstaclePartitionMatch>(true)) {
    const auto problems = match->Match();
    if (!problems.empty()) throw eng::TemplateError(source + ": " + problems.front());
  }
  return eng::TemplateText(eng::SaveTemplate(*root));
}

}  // namespace

TemplateWriter::TemplateWriter(std::filesystem::path assetRoot, bool checkOnly)
    : root_(std::move(assetRoot)), checkOnly_(checkOnly) {}

// The labels go in before the first save. Saving the result a second time proves that it is
// stable; without that, check mode could report files nobody had changed.
std::string TemplateWriter::CanonicalTemplate(const eng::Json& json, const std::string& source) {
  const std::string once = SaveOnce(eng::TemplateText(EndLabels::Apply(json, source)), source);
  const std::string twice = SaveOnce(once, source + " (saved)");
  if (once != twice)
    throw eng::TemplateError(source +
                             ": saving the template again changes it; the generator "
                             "wrote something the engine does not keep");
  return once;
}

void TemplateWriter::Write(const AssetCatalog::Asset& asset) {
  if (asset.kind == AssetCatalog::Kind::Material) {
    const std::string text = eng::TemplateText(asset.json);
    // Parsed only for the errors it throws; the text written is the generated one.
    eng::Material::Parse(text, asset.resourcePath);
    Emit(asset.resourcePath, std::string(eng::Material::kAssetExtension), text);
    return;
  }
  Emit(asset.resourcePath, std::string(eng::Template::kAssetExtension),
       CanonicalTemplate(asset.json, asset.resourcePath));
}

void TemplateWriter::Emit(const std::string& resourcePath, const std::string& extension,
                          const std::string& text) {
  const std::filesystem::path file = root_ / (resourcePath + extension);
  // An unchanged file keeps its timestamp and appears in neither list.
  if (ReadText(file) == text) return;
  if (checkOnly_) {
    outdated_.push_back(file.string());
    return;
  }
  std::filesystem::create_directories(file.parent_path());
  eng::WriteTextFile(file, text);
  // Later templates nest this one; they must read what was just written.
  eng::Resources::ClearCache();
  written_.push_back(file.string());
}
