#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Template.h"

// One object of a template being written: a fluent builder over the template JSON.
// Names and fields are the engine's own; the engine checks them when the result
// is loaded back.
class TemplateNode {
 public:
  explicit TemplateNode(std::string name);
  // An instance of another template; only what is set here overrides it.
  static TemplateNode Instance(std::string name, const std::string& templatePath);
  // A primitive mesh drawn with a material, placed and scaled in its parent.
  static TemplateNode Shape(std::string name, const char* mesh, const char* material,
                            const eng::Vec3& at, const eng::Vec3& scale);

  TemplateNode& At(const eng::Vec3& position);
  TemplateNode& Rotate(const eng::Vec3& eulerDegrees);
  TemplateNode& Scale(const eng::Vec3& scale);
  TemplateNode& Layer(int layer);
  TemplateNode& Inactive();
  TemplateNode& Add(const std::string& type, eng::Json fields = eng::Json::object());
  TemplateNode& Child(TemplateNode child);

  const std::string& name() const;
  const eng::Json& json() const { return json_; }

  static eng::Json Vec(const eng::Vec2& v);
  static eng::Json Vec(const eng::Vec3& v);

 private:
  eng::Json& Transform();

  eng::Json json_;
};
