/*
 * Loads a component's fields from its JSON record as the component names them through the visitor
 * calls. A stack of frames follows the nesting: Begin calls push the list, element or record being
 * read, End calls pop it, and Get looks names up in the top frame. A missing key leaves the
 * component's value alone, while a bad value throws with its field path. Non-empty references are
 * queued in refs_ for later.
 */
#include "engine/core/TemplateFieldReader.h"

#include "engine/core/Template.h"

namespace eng {

// The unnamed bottom frame points at j, so both j and the refs vector have to outlive the reader.
TemplateFieldReader::TemplateFieldReader(const Json& j, TemplateLocation where,
                                         std::vector<PendingRef>& refs, GameObject* base)
    : where_(std::move(where)), refs_(refs), base_(base) {
  stack_.push_back({&j, {}});
}

// Compares the top frame's keys with the names Get has recorded there, so it has to run after the
// fields were visited.
void TemplateFieldReader::CheckAllKeysKnown() {
  const Frame& f = stack_.back();
  for (auto it = f.node->begin(); it != f.node->end(); ++it) {
    if (it.key() == "type") continue;
    if (!f.seen.count(it.key()))
      Fail(it.key(), "a field of " + where_.component + " (no such field)", *it);
  }
}

void TemplateFieldReader::FailField(std::string_view name, const std::string& expected) {
  throw TemplateError(where_.Prefix() + ", field \"" + FieldName(name) + "\": expected " +
                      expected);
}

void TemplateFieldReader::Field(std::string_view name, bool& v) {
  // With the key absent v keeps the value it came in with, as in the other Field overloads. A JSON
  // null counts as present and fails the type test.
  if (const Json* j = Get(name)) {
    if (!j->is_boolean()) Fail(name, "true or false", *j);
    v = j->get<bool>();
  }
}

void TemplateFieldReader::Field(std::string_view name, int& v) {
  if (const Json* j = Get(name)) v = ToInt(name, *j);
}

void TemplateFieldReader::Field(std::string_view name, float& v) {
  if (const Json* j = Get(name)) v = ToFloat(name, *j);
}

void TemplateFieldReader::Field(std::string_view name, std::string& v) {
  if (const Json* j = Get(name)) {
    if (!j->is_string()) Fail(name, "a text", *j);
    v = j->get<std::string>();
  }
}

void TemplateFieldReader::Field(std::string_view name, Vec2& v) {
  if (const Json* j = Get(name)) v = ToVec<2>(name, *j);
}

void TemplateFieldReader::Field(std::string_view name, Vec3& v) {
  if (const Json* j = Get(name)) v = ToVec<3>(name, *j);
}

void TemplateFieldReader::Field(std::string_view name, Vec4& v) {
  if (const Json* j = Get(name)) v = ToVec<4>(name, *j);
}

void TemplateFieldReader::Field(std::string_view name, Color& v) {
  if (const Json* j = Get(name)) {
    if (!j->is_array() || (j->size() != 3 && j->size() != 4))
      Fail(name, "a colour [r, g, b] or [r, g, b, a]", *j);
    // Alpha starts at 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j->size(); ++i) c[i] = ToFloat(name, (*j)[i]);
    v = Color(c[0], c[1], c[2], c[3]);
  }
}

void TemplateFieldReader::Field(std::string_view name, std::vector<int>& v) {
  ReadList(name, v, [&](const Json& e) { return ToInt(name, e); });
}

void TemplateFieldReader::Field(std::string_view name, std::vector<float>& v) {
  ReadList(name, v, [&](const Json& e) { return ToFloat(name, e); });
}

void TemplateFieldReader::Field(std::string_view name, std::vector<std::string>& v) {
  ReadList(name, v, [&](const Json& e) {
    if (!e.is_string()) Fail(name, "a list of texts", e);
    return e.get<std::string>();
  });
}

void TemplateFieldReader::Field(std::string_view name, std::vector<Vec2>& v) {
  ReadList(name, v, [&](const Json& e) { return ToVec<2>(name, e); });
}

void TemplateFieldReader::Field(std::string_view name, std::vector<Vec3>& v) {
  ReadList(name, v, [&](const Json& e) { return ToVec<3>(name, e); });
}

void TemplateFieldReader::RefField(std::string_view name, const RefFieldInfo& info,
                                   const std::function<Object*()>&,
                                   const std::function<void(Object*)>& set) {
  if (const Json* j = Get(name)) AddRef(name, info, *j, set);
}

void TemplateFieldReader::RefListField(std::string_view name, const RefFieldInfo& info,
                                       size_t& count, const std::function<Object*(size_t)>&,
                                       const std::function<void(size_t, Object*)>& set,
                                       const std::function<void(size_t)>& resize) {
  const Json* j = Get(name);
  if (!j) return;
  if (!j->is_array()) Fail(name, "a list of object paths", *j);
  count = j->size();
  // Resizing comes before the loop because AddRef calls set straight away for a null entry, and
  // slot i must exist by then.
  resize(count);
  for (size_t i = 0; i < count; ++i)
    AddRef(name, info, (*j)[i], [set, i](Object* o) { set(i, o); });
}

void TemplateFieldReader::BeginList(std::string_view name, size_t& count) {
  const Json* j = Get(name);
  static const Json kEmpty = Json::array();
  if (j && !j->is_array()) Fail(name, "a list of records", *j);
  // An absent list leaves count as it was, so a caller with 3 elements can still step through
  // them, in absent frames where Get finds nothing.
  if (j) count = j->size();
  stack_.push_back({j ? j : &kEmpty, {}, std::string(name), !j});
}

void TemplateFieldReader::BeginElement(size_t index) {
  const Frame& list = stack_.back();
  if (list.absent) {
    // The new frame, with its copy of the name, is built before push_back can move the stack. The
    // list reference must not be used after the push.
    stack_.push_back({nullptr, {}, list.name, true});
    return;
  }
  const Json& e = (*list.node)[index];
  if (!e.is_object()) Fail(list.name, "a record { ... }", e);
  stack_.push_back({&e, {}, list.name + "[" + std::to_string(index) + "]"});
}

void TemplateFieldReader::EndElement() {
  // An absent frame can have a null node, which the key check would dereference. The check comes
  // before the pop because it needs this frame's seen names.
  if (!stack_.back().absent) CheckAllKeysKnown();
  stack_.pop_back();
}

void TemplateFieldReader::EndList() {
  stack_.pop_back();
}

void TemplateFieldReader::BeginRecord(std::string_view name) {
  const Json* j = Get(name);
  if (j && !j->is_object()) Fail(name, "a record { ... }", *j);
  // An absent record is pushed too, so that EndRecord has a frame to pop and the fields in between
  // keep their values.
  stack_.push_back({j, {}, std::string(name), !j});
}

void TemplateFieldReader::EndRecord() {
  if (!stack_.back().absent) CheckAllKeysKnown();
  stack_.pop_back();
}

const Json* TemplateFieldReader::Get(std::string_view name) {
  Frame& f = stack_.back();
  if (f.absent || !f.node) return nullptr;
  // Recording the name here is what lets CheckAllKeysKnown accept the key later.
  f.seen.insert(std::string(name));
  auto it = f.node->find(std::string(name));
  return it == f.node->end() ? nullptr : &*it;
}

// Joins the frame names with dots, skipping the unnamed bottom frame: field "k" inside record
// "spring" becomes "spring.k".
std::string TemplateFieldReader::FieldName(std::string_view name) const {
  std::string prefix;
  for (size_t i = 1; i < stack_.size(); ++i) prefix += stack_[i].name + ".";
  return prefix + std::string(name);
}

void TemplateFieldReader::Fail(std::string_view name, const std::string& expected,
                               const Json& got) {
  FailField(name, expected + ", got " + DescribeJson(got));
}

// Two tests give two messages: 1.5 is not a whole number, while 3000000000 is whole but does not
// fit in 32 bits.
int TemplateFieldReader::ToInt(std::string_view name, const Json& j) {
  if (!IsWholeNumber(j)) Fail(name, "a whole number", j);
  const std::optional<std::int32_t> v = JsonInt32(j);
  if (!v) Fail(name, kExpectedInt32, j);
  return *v;
}

float TemplateFieldReader::ToFloat(std::string_view name, const Json& j) {
  if (!j.is_number()) Fail(name, "a number", j);
  const std::optional<float> v = JsonFloat(j);
  if (!v) Fail(name, kExpectedFloat, j);
  return *v;
}

template <int N>
glm::vec<N, float> TemplateFieldReader::ToVec(std::string_view name, const Json& j) {
  if (!j.is_array() || j.size() != N) Fail(name, "a list of " + std::to_string(N) + " numbers", j);
  glm::vec<N, float> v;
  for (int i = 0; i < N; ++i) v[i] = ToFloat(name, j[static_cast<size_t>(i)]);
  return v;
}

// Replaces the list instead of merging: a default of {1, 2, 3} with [7] in the file ends as {7},
// and [] empties it.
template <class T, class F>
void TemplateFieldReader::ReadList(std::string_view name, std::vector<T>& out, F convert) {
  const Json* j = Get(name);
  if (!j) return;
  if (!j->is_array()) Fail(name, "a list", *j);
  out.clear();
  for (const Json& e : *j) out.push_back(convert(e));
}

void TemplateFieldReader::AddRef(std::string_view name, const RefFieldInfo& info, const Json& j,
                                 std::function<void(Object*)> set) {
  // An empty text means the same as null. Both clear the reference at once and add nothing to
  // refs_.
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    set(nullptr);
    return;
  }
  if (!j.is_string()) Fail(name, "a path to an object, or null", j);
  // The entry takes copies of the location and the full field name, because the frames may be gone
  // by the time the path is resolved.
  refs_.push_back({j.get<std::string>(), info, std::move(set), where_, FieldName(name), base_});
}

}  // namespace eng
