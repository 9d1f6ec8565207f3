// Ref: intrusive reference counts, owning RefPtr and non-owning WeakPtr.
//
// An object starts with no owner; the first RefPtr takes it. A parent node owns its
// children. WeakPtr answers "is it still alive" without keeping it alive, for anything
// held across a callback or timer that may outlive the object.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

// Shared by an object and its weak pointers; outlives the object while weak pointers remain.
struct WeakControl {
  int weakRefs = 1;  // the object's own reference, dropped when it dies
  bool alive = true;
};

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  void retain() { ++m_refs; }
  // Drops one reference; the last one deletes the object. Inline: every owning pointer that
  // goes away comes here.
  void release() {
    if (m_refs <= 0) releaseUnowned();
    else if (--m_refs == 0) delete this;
  }
  int referenceCount() const { return m_refs; }

  WeakControl* weakControl() const;

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  // A release of an object nobody owns: a fault, reported.
  static void releaseUnowned();

  int m_refs = 0;
  mutable WeakControl* m_weak = nullptr;
};

template <typename T>
class RefPtr {
 public:
  using element_type = T;
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : m_ptr(p) { if (m_ptr) m_ptr->retain(); }
  RefPtr(const RefPtr& o) : RefPtr(o.m_ptr) {}
  RefPtr(RefPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
  ~RefPtr() { if (m_ptr) m_ptr->release(); }

  RefPtr& operator=(RefPtr o) noexcept { std::swap(m_ptr, o.m_ptr); return *this; }

  T* get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  operator T*() const { return m_ptr; }
  void reset() { RefPtr().swapWith(*this); }
  void swapWith(RefPtr& o) { std::swap(m_ptr, o.m_ptr); }

 private:
  T* m_ptr = nullptr;
};

// Makes a new object owned by the returned pointer.
template <typename T, typename... Args>
RefPtr<T> makeRef(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <typename T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(std::nullptr_t) {}
  WeakPtr(T* p) { assign(p); }
  WeakPtr(const RefPtr<T>& p) { assign(p.get()); }
  WeakPtr(const WeakPtr& o) : m_ptr(o.m_ptr), m_ctl(o.m_ctl) { if (m_ctl) ++m_ctl->weakRefs; }
  // Moved, the reference changes hands with no count touched (vectors of weak pointers shift by moves).
  WeakPtr(WeakPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)), m_ctl(std::exchange(o.m_ctl, nullptr)) {}
  WeakPtr& operator=(const WeakPtr& o) {
    if (this != &o) { WeakPtr copy(o); swapWith(copy); }
    return *this;
  }
  WeakPtr& operator=(WeakPtr&& o) noexcept {
    if (this != &o) { WeakPtr moved(std::move(o)); swapWith(moved); }
    return *this;
  }
  WeakPtr& operator=(T* p) { WeakPtr copy(p); swapWith(copy); return *this; }
  WeakPtr& operator=(const RefPtr<T>& p) { return *this = p.get(); }
  ~WeakPtr() { drop(); }

  // The object, or nullptr once it has been deleted.
  T* get() const { return (m_ctl && m_ctl->alive) ? m_ptr : nullptr; }
  RefPtr<T> lock() const { return RefPtr<T>(get()); }
  bool expired() const { return get() == nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { drop(); m_ptr = nullptr; m_ctl = nullptr; }

 private:
  void assign(T* p) {
    m_ptr = p;
    m_ctl = p ? p->weakControl() : nullptr;
    if (m_ctl) ++m_ctl->weakRefs;
  }
  void drop() {
    if (m_ctl && --m_ctl->weakRefs == 0) delete m_ctl;
  }
  void swapWith(WeakPtr& o) { std::swap(m_ptr, o.m_ptr); std::swap(m_ctl, o.m_ctl); }

  T* m_ptr = nullptr;
  WeakControl* m_ctl = nullptr;
};

}  // namespace engine
