#include "game/StageValidator.h"

#include "course/StageCheckPoint.h"
#include "engine/core/GameObject.h"
#include "hole/Hole.h"
#include "obstacles/ObstacleControl.h"
#include "obstacles/ObstaclePartitionMatch.h"

namespace {
// Objects the game reaches by path under the stage root.
constexpr const char* kRequiredPaths[] = {"Ground/Ground", "Ground/Ground Out", "Enviroment",
                                          "Check Point/End", "Check Point/End/Model/Floor"};

void Append(std::vector<std::string>& out, const std::vector<std::string>& more) {
  out.insert(out.end(), more.begin(), more.end());
}
}  // namespace

std::vector<std::string> StageValidator::Check(eng::GameObject& stage) {
  std::vector<std::string> problems;
  for (const char* path : kRequiredPaths)
    if (!stage.Find(path))
      problems.push_back("missing object \"" + stage.name() + "/" + path + "\"");
  if (eng::GameObject* end = stage.Find("Check Point/End")) {
    auto* cp = end->GetComponent<StageCheckPoint>();
    if (!cp || cp->GetCheckType() != StageCheckPoint::CheckType::END)
      problems.push_back("object \"" + end->Path() +
                         "\": needs a StageCheckPoint with checkType 1 (END)");
  }
  if (!stage.GetComponentInChildren<Hole>(true))
    problems.push_back("object \"" + stage.name() + "\": no Hole in the stage");
  auto* registry = stage.GetComponentInChildren<ObstacleControl>(true);
  if (!registry)
    problems.push_back("object \"" + stage.name() + "\": no ObstacleControl (obstacle container)");
  else
    Append(problems, registry->Validate());
  for (auto* match : stage.GetComponentsInChildren<ObstaclePartitionMatch>(true))
    Append(problems, match->Validate());
  return problems;
}
