#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace eng {

// An authoring shape: any number of closed paths of 2D points in the object's
// local units. It takes no part in the simulation; CreateMesh turns it into a flat
// mesh, the paths nested inside others becoming cut-outs.
class PolygonCollider2D : public Component {
 public:
  // One closed outline; a record so templates can store a list of them.
  struct Path {
    std::vector<Vec2> points;
    void Visit(FieldVisitor& v);
  };

  const char* TypeName() const override { return "PolygonCollider2D"; }
  void Visit(FieldVisitor& v) override;

  int pathCount() const { return static_cast<int>(paths_.size()); }
  // Adds empty paths or drops the last ones.
  void SetPathCount(int count);
  // The points of path i; empty for an index out of range.
  const std::vector<Vec2>& GetPath(int index) const;
  // Sets path i, growing the path list when needed.
  void SetPath(int index, std::vector<Vec2> points);

  // The shape as a flat mesh on the XZ plane (2D y becomes z), in local units.
  Mesh CreateMesh() const;

 private:
  std::vector<Path> paths_;
};

}  // namespace eng
