/*
 * Declares the visitor that records a component's fields as one JSON object. A caller makes it,
 * hands it to the component's Visit and then calls Result. In between, each Begin call needs its
 * End call, since a nested value is stored in its parent only when it is closed.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Field.h"
#include "engine/core/JsonValue.h"

namespace eng {

class GameObject;

// Writes one component's fields as JSON. References become paths relative to `base`
// (the template root), or to the scene when base is null.
class TemplateFieldWriter final : public FieldVisitor {
 public:
  explicit TemplateFieldWriter(GameObject* base);
  Json Result();

  // Floats are written in their shortest form so "0.1" stays "0.1" across a save.
  static Json Number(float f);

  void Field(std::string_view name, bool& v) override;
  void Field(std::string_view name, int& v) override;
  void Field(std::string_view name, float& v) override;
  void Field(std::string_view name, std::string& v) override;
  void Field(std::string_view name, Vec2& v) override;
  void Field(std::string_view name, Vec3& v) override;
  void Field(std::string_view name, Vec4& v) override;
  void Field(std::string_view name, Color& v) override;
  void Field(std::string_view name, std::vector<int>& v) override;
  void Field(std::string_view name, std::vector<float>& v) override;
  void Field(std::string_view name, std::vector<std::string>& v) override;
  void Field(std::string_view name, std::vector<Vec2>& v) override;
  void Field(std::string_view name, std::vector<Vec3>& v) override;
  void RefField(std::string_view name, const RefFieldInfo& info,
                const std::function<Object*()>& get, const std::function<void(Object*)>&) override;
  void RefListField(std::string_view name, const RefFieldInfo& info, size_t& count,
                    const std::function<Object*(size_t)>& get,
                    const std::function<void(size_t, Object*)>&,
                    const std::function<void(size_t)>&) override;
  void BeginList(std::string_view name, size_t&) override;
  void BeginElement(size_t) override;
  void EndElement() override;
  void EndList() override;
  void BeginRecord(std::string_view name) override;
  void EndRecord() override;
  // Asks for the default values as well; those visited between BeginDefaults and EndDefaults serve
  // to drop the fields equal to them.
  bool WantsDefaults() const override { return true; }
  void BeginDefaults() override;
  void EndDefaults() override;

 private:
  void Put(std::string_view name, Json v);
  void PopInto();
  static Json Vec(const float* p, int n);
  Json RefPath(const RefFieldInfo& info, Object* o) const;

  // Not owned; it has to stay alive while references are being written.
  GameObject* base_;
  // The object for Result lies at the bottom from construction on, and the value being filled is
  // on top.
  std::vector<Json> stack_;
  // Keys of the open lists and records, plus an empty one for open defaults. Elements add none, so
  // its size does not track stack_.
  std::vector<std::string> names_;
};

}  // namespace eng
