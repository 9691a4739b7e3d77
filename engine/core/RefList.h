#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace eng {

// Objects kept in the order they last came in, each at most once, without keeping
// them alive: an entry whose object was destroyed reads as null and is dropped on the
// next change.
template <typename T>
class RefList {
 public:
  // Puts `item` at the end, where it stands alone.
  void Add(T* item) {
    Remove(item);
    items_.emplace_back(item);
  }
  void Remove(T* item) {
    std::erase_if(items_, [item](const Ref<T>& r) { return !r || r == item; });
  }
  void DropDestroyed() {
    std::erase_if(items_, [](const Ref<T>& r) { return !r; });
  }
  size_t size() const { return items_.size(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Ref<T>> items_;
};

}  // namespace eng
