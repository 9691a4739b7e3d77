/*
 * Gathers readable messages about a stage, carrying on after a failure so that one pass can report
 * several problems. Check tests the required paths, then the end check point, the hole and the
 * obstacles, and adds what the obstacle components report about themselves. An empty list means
 * that none of these tests failed.
 */
#include "game/StageValidator.h"

#include "course/StageCheckPoint.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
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

// What the glide onto the rank marks and the ending will reach for: caught here,
// when the stage loads, rather than half-way through a won run.
void CheckEnd(const StageCheckPoint& cp, const std::string& where, std::vector<std::string>& out) {
  const auto& points = cp.endPoints;
  const size_t need = StageCheckPoint::kEndPointCount;
  // A short list is reported once as a whole; the loop below then still checks the entries that
  // are there.
  if (points.size() < need)
    out.push_back(where + ": endPoints has " + std::to_string(points.size()) +
                  " end points, needs " + std::to_string(need) + " (one per end score 0 to 12)");
  for (size_t i = 0; i < points.size(); ++i) {
    eng::GameObject* point = points[i].Get();
    if (!point)
      out.push_back(where + ": endPoints[" + std::to_string(i) + "] names no object");
    else if (!point->Find("Rank"))
      out.push_back(where + ": end point \"" + point->Path() + "\" (endPoints[" +
                    std::to_string(i) + "]) has no child \"Rank\"");
  }
  // Compared with the actual number of end points, not the required one: 13 points with 12 effects
  // is a problem, 13 with 13 is not.
  if (cp.endParticles.size() < points.size())
    out.push_back(where + ": endParticles has " + std::to_string(cp.endParticles.size()) +
                  " effects for " + std::to_string(points.size()) + " end points");
  for (int tier = 0; tier < 3; ++tier) {
    const std::string path = StageCheckPoint::ChestPath(tier);
    // Really loads the template, so one that exists but cannot be read is caught too. LastError is
    // read before the next tier's load can replace it.
    if (!eng::Resources::Load<eng::Template>(path))
      out.push_back("chest template \"" + path +
                    "\" is missing or broken: " + eng::Resources::LastError());
  }
}
}  // namespace

std::vector<std::string> StageValidator::Check(eng::GameObject& stage) {
  std::vector<std::string> problems;
  for (const char* path : kRequiredPaths)
    if (!stage.Find(path))
      problems.push_back("missing object \"" + stage.name() + "/" + path + "\"");
  // A missing end object was already reported by the path loop, so there is no else branch here.
  if (eng::GameObject* end = stage.Find("Check Point/End")) {
    auto* cp = end->GetComponent<StageCheckPoint>();
    // The null test comes first because the type can only be asked of a component that exists.
    // CheckEnd runs only for a check point of type END.
    if (!cp || cp->GetCheckType() != StageCheckPoint::CheckType::END)
      problems.push_back("object \"" + end->Path() +
                         "\": needs a StageCheckPoint with checkType 1 (END)");
    else
      CheckEnd(*cp, "object \"" + end->Path() + "\" StageCheckPoint", problems);
  }
  if (!stage.GetComponentInChildren<Hole>(true))
    problems.push_back("object \"" + stage.name() + "\": no Hole in the stage");
  auto* registry = stage.GetComponentInChildren<ObstacleControl>(true);
  if (!registry)
    problems.push_back("object \"" + stage.name() + "\": no ObstacleControl (obstacle container)");
  else
    Append(problems, registry->Validate());
  // Each match obstacle validates itself, in addition to what the registry reported.
  for (auto* match : stage.GetComponentsInChildren<ObstaclePartitionMatch>(true))
    Append(problems, match->Validate());
  return problems;
}
