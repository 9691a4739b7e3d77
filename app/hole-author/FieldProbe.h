#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/core/Field.h"

namespace eng {
class Component;
}

// Reads a component's fields by name without knowing its class: which top-level
// fields it has, whether a reference is set and how long a reference list is. The
// authoring checks use it so that they follow a component's fields as they change.
class FieldProbe final : public eng::FieldVisitor {
 public:
  explicit FieldProbe(eng::Component& c);

  const std::set<std::string, std::less<>>& names() const { return names_; }
  bool Has(const std::string& name) const { return names_.contains(name); }
  // Whether the reference field `name` points at something (false when absent).
  bool RefSet(const std::string& name) const;
  // The number of entries of the reference list `name` (0 when absent).
  size_t RefCount(const std::string& name) const;

  void Field(std::string_view name, bool&) override { Note(name); }
  void Field(std::string_view name, int&) override { Note(name); }
  void Field(std::string_view name, float&) override { Note(name); }
  void Field(std::string_view name, std::string&) override { Note(name); }
  void Field(std::string_view name, eng::Vec2&) override { Note(name); }
  void Field(std::string_view name, eng::Vec3&) override { Note(name); }
  void Field(std::string_view name, eng::Vec4&) override { Note(name); }
  void Field(std::string_view name, eng::Color&) override { Note(name); }
  void Field(std::string_view name, std::vector<int>&) override { Note(name); }
  void Field(std::string_view name, std::vector<float>&) override { Note(name); }
  void Field(std::string_view name, std::vector<std::string>&) override { Note(name); }
  void Field(std::string_view name, std::vector<eng::Vec2>&) override { Note(name); }
  void Field(std::string_view name, std::vector<eng::Vec3>&) override { Note(name); }
  void RefField(std::string_view name, const eng::RefFieldInfo& info,
                const std::function<eng::Object*()>& get,
                const std::function<void(eng::Object*)>& set) override;
  void RefListField(std::string_view name, const eng::RefFieldInfo& info, size_t& count,
                    const std::function<eng::Object*(size_t)>& get,
                    const std::function<void(size_t, eng::Object*)>& set,
                    const std::function<void(size_t)>& resize) override;
  void BeginList(std::string_view name, size_t& count) override;
  void BeginElement(size_t) override { ++depth_; }
  void EndElement() override { --depth_; }
  void EndList() override {}
  void BeginRecord(std::string_view name) override;
  void EndRecord() override { --depth_; }

 private:
  void Note(std::string_view name);

  int depth_ = 0;
  std::set<std::string, std::less<>> names_;
  std::map<std::string, bool, std::less<>> refs_;
  std::map<std::string, size_t, std::less<>> refLists_;
};
