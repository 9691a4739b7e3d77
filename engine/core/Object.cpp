#include "engine/core/Object.h"

namespace eng {

namespace {
// Indices of freed slots, taken again before the table grows.
std::vector<uint32_t>& FreeList() {
  static auto* list = new std::vector<uint32_t>;
  return *list;
}
}  // namespace

Object::Object() {
  // Slot 0 is never used, so a zero index never resolves.
  if (!slots_) slots_ = new std::vector<HandleSlot>(1);
  std::vector<uint32_t>& freeList = FreeList();
  if (!freeList.empty()) {
    handleIndex_ = freeList.back();
    freeList.pop_back();
  } else {
    handleIndex_ = static_cast<uint32_t>(slots_->size());
    slots_->push_back(HandleSlot{});
  }
  HandleSlot& s = (*slots_)[handleIndex_];
  s.object = this;
  handleGeneration_ = s.generation;
}

Object::~Object() {
  HandleSlot& s = (*slots_)[handleIndex_];
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  FreeList().push_back(handleIndex_);
}

}  // namespace eng
