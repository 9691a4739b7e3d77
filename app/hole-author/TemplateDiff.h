#pragma once

#include <string>
#include <vector>

#include "engine/core/Template.h"

// What an authoring command changed in a stage, field by field and object by
// object, worked out from the canonical JSON before and after it ran.
class TemplateDiff {
 public:
  struct Change {
    std::string object;  // the object path
    std::string what;    // "Obstacle.gravityScale", "transform.position", "children", "object"
    eng::Json from;      // null for something added
    eng::Json to;        // null for something removed
  };

  TemplateDiff(const eng::Json& before, const eng::Json& after);

  const std::vector<Change>& changes() const { return changes_; }
  bool empty() const { return changes_.empty(); }
  // One line a change: `Stage 5/Obstacles/Ball 3: Obstacle.gravityScale: 1 -> 2.5`.
  std::vector<std::string> Lines() const;
  eng::Json ToJson() const;

 private:
  void Object(const eng::Json& a, const eng::Json& b, const std::string& path);
  void Components(const eng::Json& a, const eng::Json& b, const std::string& path);
  void Children(const eng::Json& a, const eng::Json& b, const std::string& path);
  void Add(const std::string& object, std::string what, eng::Json from, eng::Json to);

  std::vector<Change> changes_;
};
