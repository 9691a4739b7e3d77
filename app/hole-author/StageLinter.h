#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Template.h"

namespace eng {
class GameObject;
}

// Checks one template for what the game would refuse or trip over, and collects
// every problem in one pass: the file's structure (unknown keys, components and
// fields, missing nested templates) first, then, on the stage built from what is
// sound, its content (end points and their rank signs, gates, levels and gauges).
// A scene file gets the structure check and the overlay's gauge cells.
class StageLinter {
 public:
  explicit StageLinter(std::filesystem::path file);

  const std::vector<std::string>& problems() const { return problems_; }
  // The file as the asset root names it.
  std::string Shown() const;

  // The stage templates under the asset root in stage order, then the game scene.
  static std::vector<std::filesystem::path> EveryStage();

 private:
  eng::Json Structure(const eng::Json& object, const std::string& parentPath);
  eng::Json Components(const eng::Json& list, const std::string& path);
  void Stage(eng::GameObject& stage);
  void Gates(eng::GameObject& stage);
  void Levels(eng::GameObject& stage);
  void GaugeCells(const eng::Json& component, const std::string& path);
  void Problem(const std::string& text);

  std::filesystem::path file_;
  std::vector<std::string> problems_;
};
