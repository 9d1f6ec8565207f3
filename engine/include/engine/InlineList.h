// InlineList: a list that keeps up to N elements inside itself and moves to the heap beyond that.
//
// Sequences and spawns hold two to four children nearly always; keeping them in the action itself
// saves an allocation per action the game makes.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T, std::size_t N>
class InlineList {
 public:
  void reserve(std::size_t n) {
    if (n > N) m_heap.reserve(n);
  }
  void push_back(T value) {
    if (m_heap.empty() && m_inlineCount < N) {
      m_inline[m_inlineCount++] = std::move(value);
      return;
    }
    if (m_heap.empty()) {
      // The first element past the inline room: everything moves to the heap.
      m_heap.reserve(N * 2);
      for (std::size_t i = 0; i < m_inlineCount; ++i) m_heap.push_back(std::exchange(m_inline[i], T()));
      m_inlineCount = 0;
    }
    m_heap.push_back(std::move(value));
  }

  std::size_t size() const { return m_heap.empty() ? m_inlineCount : m_heap.size(); }
  bool empty() const { return size() == 0; }
  T* begin() { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
  T* end() { return begin() + size(); }
  const T* begin() const { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
  const T* end() const { return begin() + size(); }
  T& operator[](std::size_t i) { return begin()[i]; }
  const T& operator[](std::size_t i) const { return begin()[i]; }
  const T& back() const { return end()[-1]; }

 private:
  std::array<T, N> m_inline{};
  std::size_t m_inlineCount = 0;
  std::vector<T> m_heap;
};

}  // namespace engine
