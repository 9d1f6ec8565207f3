// InlineFunction: a copyable callable like std::function that keeps small targets inside itself.
//
// The game's call backs capture a pointer, a weak pointer and a number or two (about 32 bytes),
// which std::function puts on the heap. Here anything up to Capacity bytes lives in the object;
// a larger target still works, from the heap.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

// Callables that may hold nothing: pointers and std::function.
template <class F>
inline constexpr bool kMayBeEmpty = std::is_pointer_v<F> || std::is_member_pointer_v<F>;
template <class Signature>
inline constexpr bool kMayBeEmpty<std::function<Signature>> = true;

// Whether `f` holds nothing to call (never, for a lambda).
template <class F>
bool isEmptyCallable(const F& f) {
  if constexpr (kMayBeEmpty<F>) return !f;
  else return false;
}

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}

  // Takes any copyable callable; an empty one (a null std::function or pointer) stays empty.
  template <class F, class Target = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<Target, InlineFunction> &&
                                     std::is_invocable_r_v<R, Target&, Args...>>>
  InlineFunction(F&& f) {
    static_assert(std::is_copy_constructible_v<Target>, "a call back must be copyable");
    if (isEmptyCallable(f)) return;
    if constexpr (fitsInline<Target>()) {
      ::new (static_cast<void*>(m_storage.bytes)) Target(std::forward<F>(f));
      m_ops = &kInlineOps<Target>;
    } else {
      m_storage.heap = new Target(std::forward<F>(f));
      m_ops = &kHeapOps<Target>;
    }
  }

  InlineFunction(const InlineFunction& other) : m_ops(other.m_ops) {
    if (m_ops) m_ops->copy(other.m_storage, m_storage);
  }
  InlineFunction(InlineFunction&& other) noexcept : m_ops(other.m_ops) {
    if (m_ops) m_ops->move(other.m_storage, m_storage);
    other.m_ops = nullptr;
  }
  InlineFunction& operator=(const InlineFunction& other) {
    if (this != &other) {
      InlineFunction copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      reset();
      m_ops = other.m_ops;
      if (m_ops) m_ops->move(other.m_storage, m_storage);
      other.m_ops = nullptr;
    }
    return *this;
  }
  ~InlineFunction() { reset(); }

  explicit operator bool() const { return m_ops != nullptr; }

  // Calls the target (which must be there), as std::function does: a mutable lambda may change itself.
  R operator()(Args... args) const {
    return m_ops->invoke(const_cast<Storage&>(m_storage), std::forward<Args>(args)...);
  }

  // Drops the target.
  void reset() {
    if (m_ops) m_ops->destroy(m_storage);
    m_ops = nullptr;
  }

 private:
  union Storage {
    alignas(std::max_align_t) unsigned char bytes[Capacity];
    void* heap;
  };
  struct Ops {
    R (*invoke)(Storage&, Args&&...);
    void (*copy)(const Storage& from, Storage& to);
    void (*move)(Storage& from, Storage& to) noexcept;  // leaves `from` with nothing to destroy
    void (*destroy)(Storage&) noexcept;
  };

  template <class T>
  static constexpr bool fitsInline() {
    return sizeof(T) <= Capacity && alignof(T) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<T>;
  }

  template <class T>
  static T& inlineTarget(Storage& s) {
    return *std::launder(reinterpret_cast<T*>(s.bytes));
  }

  template <class T>
  static constexpr Ops kInlineOps{
      [](Storage& s, Args&&... args) -> R { return static_cast<R>(inlineTarget<T>(s)(std::forward<Args>(args)...)); },
      [](const Storage& from, Storage& to) {
        ::new (static_cast<void*>(to.bytes)) T(inlineTarget<T>(const_cast<Storage&>(from)));
      },
      [](Storage& from, Storage& to) noexcept {
        ::new (static_cast<void*>(to.bytes)) T(std::move(inlineTarget<T>(from)));
        inlineTarget<T>(from).~T();
      },
      [](Storage& s) noexcept { inlineTarget<T>(s).~T(); },
  };

  template <class T>
  static constexpr Ops kHeapOps{
      [](Storage& s, Args&&... args) -> R { return static_cast<R>((*static_cast<T*>(s.heap))(std::forward<Args>(args)...)); },
      [](const Storage& from, Storage& to) { to.heap = new T(*static_cast<const T*>(from.heap)); },
      [](Storage& from, Storage& to) noexcept { to.heap = from.heap; },
      [](Storage& s) noexcept { delete static_cast<T*>(s.heap); },
  };

  Storage m_storage;
  const Ops* m_ops = nullptr;
};

}  // namespace engine
