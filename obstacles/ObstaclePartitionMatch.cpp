/*
 * Links the pieces of a breakable structure to their nearest bases. Match runs Validate first and
 * writes nothing if it reports a problem, so its loops can dereference bases and pieces without
 * null checks. The resulting links are stored on the pieces' Obstacle components, while this
 * component keeps just the base list.
 */
#include "obstacles/ObstaclePartitionMatch.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/core/Transform.h"
#include "obstacles/Obstacle.h"

ENG_REGISTER_COMPONENT(ObstaclePartitionMatch)

namespace {

// Height does not count: a base high above a piece is as near as one at its foot.
float GroundDistance(const Obstacle& a, const Obstacle& b) {
  eng::Vec3 pa = a.transform().position();
  eng::Vec3 pb = b.transform().position();
  pa.y = 0;
  pb.y = 0;
  return glm::length(pa - pb);
}

}  // namespace

void ObstaclePartitionMatch::Visit(eng::FieldVisitor& v) {
  v.Field("baseObject", baseObject);
}

std::vector<std::string> ObstaclePartitionMatch::Match() {
  std::vector<std::string> problems = Validate();
  if (!problems.empty()) return problems;
  // Clears links left on the bases, for instance from a run when one of them was still a piece;
  // the loop below skips bases and would leave such a link in place.
  for (const eng::Ref<Obstacle>& base : baseObject) base->SetPartitionParent(nullptr);
  for (eng::Transform* child : transform().children()) {
    Obstacle* piece = child->gameObject().GetComponent<Obstacle>();
    const bool isBase = std::any_of(baseObject.begin(), baseObject.end(),
                                    [piece](const eng::Ref<Obstacle>& b) { return b == piece; });
    if (isBase) continue;
    Obstacle* best = baseObject.front().Get();
    // Because of <=, a later base wins a tie: with bases at x 0 and 4 and a piece at x 2, both are
    // 2 away and the second is taken.
    for (const eng::Ref<Obstacle>& base : baseObject)
      if (GroundDistance(*base, *piece) <= GroundDistance(*best, *piece)) best = base.Get();
    piece->SetPartitionParent(best);
  }
  return {};
}

std::vector<std::string> ObstaclePartitionMatch::Validate() const {
  std::vector<std::string> problems;
  const std::string where = gameObject().Path() + ": ObstaclePartitionMatch.";
  if (baseObject.empty())
    problems.push_back(where + "baseObject is empty, a structure needs at least one base");
  for (size_t i = 0; i < baseObject.size(); ++i)
    if (!baseObject[i])
      problems.push_back(where + "baseObject[" + std::to_string(i) + "] names no Obstacle");
  for (const eng::Transform* child : transform().children())
    if (!child->gameObject().GetComponent<Obstacle>())
      problems.push_back(child->gameObject().Path() +
                         ": has no Obstacle, every piece of a structure needs one");
  return problems;
}
