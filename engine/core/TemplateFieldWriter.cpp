/*
 * Collects a component's visited fields into one JSON object. Containers still being filled sit on
 * a stack, innermost at the back, and each plain field is stored in the one on top. A list or
 * record is pushed when it begins and attached to its parent when it ends, under a key kept
 * meanwhile in a parallel stack of names, so begin and end calls must nest exactly. Visiting a
 * second set of values between the defaults calls strips the equal fields from the object.
 */
#include "engine/core/TemplateFieldWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/NumberText.h"

namespace eng {

TemplateFieldWriter::TemplateFieldWriter(GameObject* base) : base_(base) {
  stack_.push_back(Json::object());
}

// Moves the root object out, so it is good for one call, after every opened container has been
// closed.
Json TemplateFieldWriter::Result() {
  return std::move(stack_.front());
}

Json TemplateFieldWriter::Number(float f) {
  // The range test comes first: converting a larger float to an integer is undefined.
  if (std::abs(f) < 1e15f && f == static_cast<float>(static_cast<int64_t>(f)))
    return Json(static_cast<int64_t>(f));
  // Widening 0.1f straight to double would give 0.10000000149011612; reading back its text gives
  // the double nearest to that text. Whole values such as 2.0f have already left as the integer 2.
  return Json(std::strtod(ShortestText(f).c_str(), nullptr));
}

void TemplateFieldWriter::Field(std::string_view name, bool& v) {
  Put(name, v);
}
void TemplateFieldWriter::Field(std::string_view name, int& v) {
  Put(name, v);
}
void TemplateFieldWriter::Field(std::string_view name, float& v) {
  Put(name, Number(v));
}
void TemplateFieldWriter::Field(std::string_view name, std::string& v) {
  Put(name, v);
}
void TemplateFieldWriter::Field(std::string_view name, Vec2& v) {
  Put(name, Vec(&v.x, 2));
}
void TemplateFieldWriter::Field(std::string_view name, Vec3& v) {
  Put(name, Vec(&v.x, 3));
}
void TemplateFieldWriter::Field(std::string_view name, Vec4& v) {
  Put(name, Vec(&v.x, 4));
}
void TemplateFieldWriter::Field(std::string_view name, Color& v) {
  // Copied into an array because Vec reads its components from consecutive floats.
  const float c[4] = {v.r, v.g, v.b, v.a};
  Put(name, Vec(c, 4));
}
void TemplateFieldWriter::Field(std::string_view name, std::vector<int>& v) {
  Put(name, Json(v));
}
void TemplateFieldWriter::Field(std::string_view name, std::vector<float>& v) {
  Json a = Json::array();
  for (float f : v) a.push_back(Number(f));
  Put(name, a);
}
void TemplateFieldWriter::Field(std::string_view name, std::vector<std::string>& v) {
  Put(name, Json(v));
}
void TemplateFieldWriter::Field(std::string_view name, std::vector<Vec2>& v) {
  Json a = Json::array();
  for (auto& e : v) a.push_back(Vec(&e.x, 2));
  Put(name, a);
}
void TemplateFieldWriter::Field(std::string_view name, std::vector<Vec3>& v) {
  Json a = Json::array();
  for (auto& e : v) a.push_back(Vec(&e.x, 3));
  Put(name, a);
}

void TemplateFieldWriter::RefField(std::string_view name, const RefFieldInfo& info,
                                   const std::function<Object*()>& get,
                                   const std::function<void(Object*)>&) {
  Put(name, RefPath(info, get()));
}

void TemplateFieldWriter::RefListField(std::string_view name, const RefFieldInfo& info,
                                       size_t& count, const std::function<Object*(size_t)>& get,
                                       const std::function<void(size_t, Object*)>&,
                                       const std::function<void(size_t)>&) {
  Json a = Json::array();
  // A null reference still takes its place, so later entries keep their indices.
  for (size_t i = 0; i < count; ++i) a.push_back(RefPath(info, get(i)));
  Put(name, a);
}

void TemplateFieldWriter::BeginList(std::string_view name, size_t&) {
  names_.emplace_back(name);
  stack_.push_back(Json::array());
}

void TemplateFieldWriter::BeginElement(size_t) {
  stack_.push_back(Json::object());
}

void TemplateFieldWriter::EndElement() {
  Json e = std::move(stack_.back());
  // List elements have no key, so names_ is left alone here.
  stack_.pop_back();
  stack_.back().push_back(std::move(e));
}

void TemplateFieldWriter::EndList() {
  PopInto();
}

void TemplateFieldWriter::BeginRecord(std::string_view name) {
  names_.emplace_back(name);
  stack_.push_back(Json::object());
}

void TemplateFieldWriter::EndRecord() {
  PopInto();
}

void TemplateFieldWriter::BeginDefaults() {
  // A placeholder that is never used as a key; EndDefaults pops it along with the scratch object.
  names_.emplace_back();
  stack_.push_back(Json::object());
}

void TemplateFieldWriter::EndDefaults() {
  Json defaults = std::move(stack_.back());
  stack_.pop_back();
  names_.pop_back();
  Json& record = stack_.back();
  // Values are compared whole: {"a":1,"b":2} against defaults {"a":1,"b":3} keeps just "b", while
  // a list differing in one element stays complete.
  for (auto it = defaults.begin(); it != defaults.end(); ++it)
    if (record.contains(it.key()) && record[it.key()] == *it) record.erase(it.key());
}

void TemplateFieldWriter::Put(std::string_view name, Json v) {
  stack_.back()[std::string(name)] = std::move(v);
}

void TemplateFieldWriter::PopInto() {
  Json v = std::move(stack_.back());
  // The finished container must come off first, so that back() is the parent that receives it.
  stack_.pop_back();
  stack_.back()[names_.back()] = std::move(v);
  names_.pop_back();
}

Json TemplateFieldWriter::Vec(const float* p, int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i) a.push_back(Number(p[i]));
  return a;
}

Json TemplateFieldWriter::RefPath(const RefFieldInfo& info, Object* o) const {
  if (!o) return nullptr;
  GameObject* go = info.toObject(*o);
  if (!go) return nullptr;
  if (!base_) return go->Path();
  // With a base set, an object outside its tree is written as null, just like an empty reference.
  if (go != base_ && !go->transform().IsChildOf(&base_->transform())) return nullptr;
  return go->PathFrom(base_);
}

}  // namespace eng
