/*
 * Walks a component once, in the constructor, and stores what the visit reports; the queries then
 * answer from that snapshot and don't see later changes. A depth counter separates the component's
 * own fields from those nested in records and list elements.
 */
#include "app/hole-author/FieldProbe.h"

#include "engine/core/Component.h"

FieldProbe::FieldProbe(eng::Component& c) {
  c.Visit(*this);
}

// Nested names are dropped, so a field inside a record can't pass for a top-level one.
void FieldProbe::Note(std::string_view name) {
  if (depth_ == 0) names_.emplace(name);
}

bool FieldProbe::RefSet(const std::string& name) const {
  auto it = refs_.find(name);
  return it != refs_.end() && it->second;
}

size_t FieldProbe::RefCount(const std::string& name) const {
  auto it = refLists_.find(name);
  return it == refLists_.end() ? 0 : it->second;
}

void FieldProbe::RefField(std::string_view name, const eng::RefFieldInfo&,
                          const std::function<eng::Object*()>& get,
                          const std::function<void(eng::Object*)>&) {
  Note(name);
  if (depth_ == 0) refs_[std::string(name)] = get() != nullptr;
}

void FieldProbe::RefListField(std::string_view name, const eng::RefFieldInfo&, size_t& count,
                              const std::function<eng::Object*(size_t)>&,
                              const std::function<void(size_t, eng::Object*)>&,
                              const std::function<void(size_t)>&) {
  Note(name);
  if (depth_ == 0) refLists_[std::string(name)] = count;
}

void FieldProbe::BeginList(std::string_view name, size_t&) {
  Note(name);
}

void FieldProbe::BeginRecord(std::string_view name) {
  // Noted before the depth rises, or the record's own name would be dropped as nested.
  Note(name);
  ++depth_;
}
