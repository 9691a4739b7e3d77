#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/hole-author/TemplateDiff.h"
#include "engine/core/Template.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

// A stage template opened for an authoring command: built live in a scene the way
// the game builds it, and saved back in the engine's canonical form only when the
// command changed something, atomically, so the file is either untouched or whole.
class StageDocument {
 public:
  // Refuses a file outside the asset root, an unreadable file and a template the
  // game could not build; the message names the file, object, component and field.
  static std::unique_ptr<StageDocument> Open(eng::Scene& scene, const std::filesystem::path& file,
                                             std::string& error);

  eng::GameObject& root() const { return *root_; }
  const std::filesystem::path& file() const { return file_; }
  // The file as the asset root names it ("Stages/5.json").
  std::string Shown() const;

  // What the command changed so far.
  TemplateDiff Diff() const;
  // Writes the changed stage unless `dryRun`; true when the file was written.
  // Throws eng::TextFileError when the write fails, leaving the old file whole.
  bool Save(bool dryRun) const;

 private:
  StageDocument() = default;
  eng::Json Current() const;

  std::filesystem::path file_;
  eng::GameObject* root_ = nullptr;
  eng::Json before_;
};

// The template file of a stage number, as the game picks it, or of a path given on
// the command line (relative to here, else to the asset root); nullopt with the
// reason when there is none inside the asset root.
std::optional<std::filesystem::path> StageFile(int stage, std::string& error);
std::optional<std::filesystem::path> TemplateFileInRoot(const std::filesystem::path& given,
                                                        std::string& error);
