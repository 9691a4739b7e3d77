/*
 * Stores the outlines of a 2D shape and copies their points to the triangulator when a mesh is
 * asked for.
 */
#include "engine/physics/PolygonCollider2D.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"
#include "engine/physics/PolygonTriangulator.h"

namespace eng {

void PolygonCollider2D::Path::Visit(FieldVisitor& v) {
  v.Field("points", points);
}

void PolygonCollider2D::Visit(FieldVisitor& v) {
  v.Field("paths", paths_);
}

void PolygonCollider2D::SetPathCount(int count) {
  paths_.resize(static_cast<size_t>(std::max(count, 0)));
}

const std::vector<Vec2>& PolygonCollider2D::GetPath(int index) const {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<Vec2> kNone;
  if (index < 0 || index >= pathCount()) return kNone;
  return paths_[static_cast<size_t>(index)].points;
}

void PolygonCollider2D::SetPath(int index, std::vector<Vec2> points) {
  if (index < 0) return;
  // Skipped indices become empty paths: setting path 3 in an empty list leaves 4 paths, the first
  // three without points.
  if (index >= pathCount()) SetPathCount(index + 1);
  paths_[static_cast<size_t>(index)].points = std::move(points);
}

Mesh PolygonCollider2D::CreateMesh() const {
  std::vector<std::vector<Vec2>> outlines;
  outlines.reserve(paths_.size());
  for (const Path& p : paths_) outlines.push_back(p.points);
  return PolygonTriangulator::BuildFlatMesh(outlines);
}

ENG_REGISTER_COMPONENT(PolygonCollider2D)

}  // namespace eng
