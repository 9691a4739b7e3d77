#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/FieldProblem.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Component;
class GameObject;
class FieldVisitor;

// A reference to another object of the same template or scene, stored in files as
// a path relative to the template root (or the scene): "Hole/Model", "." for the root.
struct RefFieldInfo {
  // Finds the referenced object on the GameObject the path names; null if absent.
  Object* (*fromObject)(GameObject&) = nullptr;
  // The GameObject a referenced object lives on, to write its path back.
  GameObject* (*toObject)(Object&) = nullptr;
  const char* typeName = "";
};

template <class T>
RefFieldInfo MakeRefFieldInfo();

// One visitor drives loading, saving and the authoring dump: each component lists
// its serialised fields once, in its Visit, in declared order.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Field(std::string_view name, bool& v) = 0;
  virtual void Field(std::string_view name, int& v) = 0;
  virtual void Field(std::string_view name, float& v) = 0;
  virtual void Field(std::string_view name, std::string& v) = 0;
  virtual void Field(std::string_view name, Vec2& v) = 0;
  virtual void Field(std::string_view name, Vec3& v) = 0;
  virtual void Field(std::string_view name, Vec4& v) = 0;
  virtual void Field(std::string_view name, Color& v) = 0;
  virtual void Field(std::string_view name, std::vector<int>& v) = 0;
  virtual void Field(std::string_view name, std::vector<float>& v) = 0;
  virtual void Field(std::string_view name, std::vector<std::string>& v) = 0;
  virtual void Field(std::string_view name, std::vector<Vec2>& v) = 0;
  virtual void Field(std::string_view name, std::vector<Vec3>& v) = 0;

  // A reference to an object; `slot` reads and writes the handle.
  virtual void RefField(std::string_view name, const RefFieldInfo& info,
                        const std::function<Object*()>& get,
                        const std::function<void(Object*)>& set) = 0;
  // A list of references.
  virtual void RefListField(std::string_view name, const RefFieldInfo& info, size_t& count,
                            const std::function<Object*(size_t)>& get,
                            const std::function<void(size_t, Object*)>& set,
                            const std::function<void(size_t)>& resize) = 0;

  // A list of records, each with its own fields. The visitor sets the element
  // count (loading) or reads it (saving), then visits each element in turn.
  virtual void BeginList(std::string_view name, size_t& count) = 0;
  virtual void BeginElement(size_t index) = 0;
  virtual void EndElement() = 0;
  virtual void EndList() = 0;
  // A nested record.
  virtual void BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;

  // Savers leave out record fields that equal a default-constructed record's;
  // they see those defaults between BeginDefaults and EndDefaults.
  virtual bool WantsDefaults() const { return false; }
  virtual void BeginDefaults() {}
  virtual void EndDefaults() {}

  // Enumerations are stored as their integer values.
  template <class E>
  requires std::is_enum_v<E>
  void Field(std::string_view name, E& e) {
    int v = static_cast<int>(e);
    Field(name, v);
    e = static_cast<E>(v);
  }

  template <class T>
  void Field(std::string_view name, Ref<T>& ref) {
    static const RefFieldInfo info = MakeRefFieldInfo<T>();
    RefField(
        name, info, [&ref]() -> Object* { return ref.Get(); },
        [&ref](Object* o) { ref.Reset(o ? dynamic_cast<T*>(o) : nullptr); });
  }

  template <class T>
  void Field(std::string_view name, std::vector<Ref<T>>& list) {
    static const RefFieldInfo info = MakeRefFieldInfo<T>();
    size_t count = list.size();
    RefListField(
        name, info, count, [&list](size_t i) -> Object* { return list[i].Get(); },
        [&list](size_t i, Object* o) { list[i].Reset(o ? dynamic_cast<T*>(o) : nullptr); },
        [&list](size_t n) { list.resize(n); });
  }

  // Records: any type with `void Visit(FieldVisitor&)`.
  template <class R>
  requires requires(R r, FieldVisitor& v) { r.Visit(v); }
  void Field(std::string_view name, std::vector<R>& list) {
    size_t count = list.size();
    BeginList(name, count);
    if (count != list.size()) list.resize(count);
    for (size_t i = 0; i < list.size(); ++i) {
      BeginElement(i);
      list[i].Visit(*this);
      if (WantsDefaults()) {
        R defaults{};
        BeginDefaults();
        defaults.Visit(*this);
        EndDefaults();
      }
      EndElement();
    }
    EndList();
  }
  template <class R>
  requires requires(R r, FieldVisitor& v) { r.Visit(v); }
  void Field(std::string_view name, R& record) {
    BeginRecord(name);
    record.Visit(*this);
    if (WantsDefaults()) {
      R defaults{};
      BeginDefaults();
      defaults.Visit(*this);
      EndDefaults();
    }
    EndRecord();
  }
};

}  // namespace eng

#include "engine/core/FieldRef.inl"
