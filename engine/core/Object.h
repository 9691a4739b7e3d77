#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Base of everything a Ref<T> can point at. Each live object owns a slot in a
// generation-counted table, so a handle to a destroyed object is detected
// instead of reading freed memory.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t HandleIndex() const { return handleIndex_; }
  uint32_t HandleGeneration() const { return handleGeneration_; }

  // Inline: every Ref read comes through here, many thousands of times a frame.
  static Object* Resolve(uint32_t index, uint32_t generation) {
    const std::vector<HandleSlot>* slots = slots_;
    if (!slots || index >= slots->size()) return nullptr;
    const HandleSlot& s = (*slots)[index];
    return s.generation == generation ? s.object : nullptr;
  }

 private:
  struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  // Made by the first object and never freed, so that objects torn down during the
  // program's exit still find it.
  static inline std::vector<HandleSlot>* slots_ = nullptr;

  uint32_t handleIndex_;
  uint32_t handleGeneration_;
};

// A non-owning, generation-checked handle. Reads as null once the target is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Reset(other.Get()); }

  void Reset(T* target = nullptr) {
    if (target) {
      const Object* o = target;
      index_ = o->HandleIndex();
      generation_ = o->HandleGeneration();
    } else {
      index_ = 0;
      generation_ = 0;
    }
  }

  T* Get() const {
    if (generation_ == 0) return nullptr;
    return static_cast<T*>(Object::Resolve(index_, generation_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  // True if this handle was ever set, even if its target has since gone.
  bool WasSet() const { return generation_ != 0; }
  // Set to the same target as `other`, live or gone, told without looking either up.
  bool SameHandle(const Ref& other) const {
    return index_ == other.index_ && generation_ == other.generation_;
  }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace eng
