#include "engine/core/Object.h"

namespace eng {

namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct HandleTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<uint32_t> freeList;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}
}  // namespace

Object::Object() {
  HandleTable& t = Table();
  if (!t.freeList.empty()) {
    handleIndex_ = t.freeList.back();
    t.freeList.pop_back();
  } else {
    handleIndex_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  Slot& s = t.slots[handleIndex_];
  s.object = this;
  handleGeneration_ = s.generation;
}

Object::~Object() {
  HandleTable& t = Table();
  Slot& s = t.slots[handleIndex_];
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(handleIndex_);
}

Object* Object::Resolve(uint32_t index, uint32_t generation) {
  HandleTable& t = Table();
  if (index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == generation ? s.object : nullptr;
}

}  // namespace eng
