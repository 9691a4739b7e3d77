/*
 * Finds a stage's template file, builds its objects in a scene and writes them back when they
 * changed. StageFile and TemplateFileInRoot turn a stage number or a given path into a file that
 * Open can take. Open records the JSON of the objects as soon as they are built, and Diff and Save
 * compare the live objects against that record, so edits go straight to the objects under root().
 */
#include "app/hole-author/StageDocument.h"

#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/TextFileWriter.h"
#include "game/AssetPaths.h"
#include "game/GameManager.h"

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so with root /a/b the file /a/bc/5.json is outside, though its
// text starts the same way. Both paths must already be canonical, or a ".." could pass.
bool Inside(const fs::path& file, const fs::path& root) {
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f)
    if (f == file.end() || *f != *r) return false;
  return true;
}

}  // namespace

std::optional<fs::path> StageFile(int stage, std::string& error) {
  const std::string resource = AssetPaths::StagePath(GameManager::StageTemplateNumber(stage));
  auto file = eng::Resources::Resolve(resource, eng::Template::kAssetExtension, &error);
  if (!file) error = "stage " + std::to_string(stage) + ": " + error;
  return file;
}

std::optional<fs::path> TemplateFileInRoot(const fs::path& given, std::string& error) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(eng::Resources::Root(), ec);
  // A relative path names a file from here, else from the asset root ("Stages/5.json").
  fs::path chosen = given;
  if (given.is_relative() && !fs::exists(given, ec)) chosen = eng::Resources::Root() / given;
  const fs::path file = fs::weakly_canonical(fs::absolute(chosen, ec), ec);
  if (ec || !Inside(file, root)) {
    error = given.string() + ": outside the asset root " + root.string() +
            "; give a template under it, or --assets";
    return std::nullopt;
  }
  if (!fs::is_regular_file(file, ec)) {
    error = given.string() + ": no such template file";
    return std::nullopt;
  }
  return file;
}

std::unique_ptr<StageDocument> StageDocument::Open(eng::Scene& scene, const fs::path& file,
                                                   std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::unique_ptr<StageDocument> doc(new StageDocument());
  doc->file_ = file;
  try {
    auto tmpl = eng::Template::Parse(text.str(), file.string());
    if (tmpl->isScene()) {
      error = file.string() + ": a scene, not a stage template";
      return nullptr;
    }
    doc->root_ = eng::Instantiate(scene, *tmpl);
  } catch (const eng::TemplateError& e) {
    error = e.what();
    return nullptr;
  }
  // The baseline comes from the built objects, not from the file's text, so a file that merely
  // differs in layout from the canonical form does not count as changed.
  doc->before_ = doc->Current();
  return doc;
}

std::string StageDocument::Shown() const {
  std::error_code ec;
  const fs::path rel = fs::relative(file_, fs::weakly_canonical(eng::Resources::Root(), ec), ec);
  return ec || rel.empty() ? file_.string() : rel.generic_string();
}

eng::Json StageDocument::Current() const {
  return eng::SaveTemplate(*root_);
}

TemplateDiff StageDocument::Diff() const {
  return TemplateDiff(before_, Current());
}

bool StageDocument::Save(bool dryRun) const {
  const eng::Json now = Current();
  // The baseline stays as it was at opening, so Diff still lists the changes after a save.
  if (now == before_ || dryRun) return false;
  eng::WriteTextFile(file_, eng::TemplateText(now));
  return true;
}
