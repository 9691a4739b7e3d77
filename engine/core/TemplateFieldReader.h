#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Field.h"
#include "engine/core/JsonValue.h"
#include "engine/core/TemplateLocation.h"

namespace eng {

class GameObject;

// A reference read from a template, resolved once the whole tree exists.
struct PendingRef {
  std::string path;
  RefFieldInfo info;
  std::function<void(Object*)> set;
  TemplateLocation where;
  std::string field;
  GameObject* base;  // null: relative to the scene
};

// Loads one component's fields from its JSON record. Every value is checked before it is
// converted; a value of the wrong kind or out of range throws TemplateError naming it.
class TemplateFieldReader final : public FieldVisitor {
 public:
  TemplateFieldReader(const Json& j, TemplateLocation where, std::vector<PendingRef>& refs,
                      GameObject* base);

  // Fields in the file that the component does not have are typos: report them.
  void CheckAllKeysKnown();
  // For checks made after loading, which name a field the same way.
  [[noreturn]] void FailField(std::string_view name, const std::string& expected);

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

  void RefField(std::string_view name, const RefFieldInfo& info, const std::function<Object*()>&,
                const std::function<void(Object*)>& set) override;
  void RefListField(std::string_view name, const RefFieldInfo& info, size_t& count,
                    const std::function<Object*(size_t)>&,
                    const std::function<void(size_t, Object*)>& set,
                    const std::function<void(size_t)>& resize) override;

  void BeginList(std::string_view name, size_t& count) override;
  void BeginElement(size_t index) override;
  void EndElement() override;
  void EndList() override;
  void BeginRecord(std::string_view name) override;
  void EndRecord() override;

 private:
  struct Frame {
    const Json* node;
    std::set<std::string> seen;
    std::string name;
    bool absent = false;
  };

  const Json* Get(std::string_view name);
  std::string FieldName(std::string_view name) const;
  [[noreturn]] void Fail(std::string_view name, const std::string& expected, const Json& got);
  int ToInt(std::string_view name, const Json& j);
  float ToFloat(std::string_view name, const Json& j);
  template <int N>
  glm::vec<N, float> ToVec(std::string_view name, const Json& j);
  template <class T, class F>
  void ReadList(std::string_view name, std::vector<T>& out, F convert);
  void AddRef(std::string_view name, const RefFieldInfo& info, const Json& j,
              std::function<void(Object*)> set);

  TemplateLocation where_;
  std::vector<PendingRef>& refs_;
  GameObject* base_;
  std::vector<Frame> stack_;
};

}  // namespace eng
