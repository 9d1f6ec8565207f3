// Action: the clock shared by interval and instant actions.
#include "engine/Action.h"

#include <algorithm>
#include <array>
#include <new>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Freed action memory in lists by size, in steps of 16 bytes up to 256, each list linked through
// the blocks' first bytes and at most kMostKept long. Trivially destructible, so actions released
// while the program exits still find it; what it holds then goes with the process.
class ActionPool {
 public:
  static constexpr std::size_t kStep = 16, kLargest = 256, kMostKept = 2048;

  void* take(std::size_t size) {
    Bucket& bucket = m_buckets[bucketOf(size)];
    if (Block* block = bucket.head) {
      bucket.head = block->next;
      --bucket.count;
      return block;
    }
    return ::operator new((bucketOf(size) + 1) * kStep);
  }
  void give(void* memory, std::size_t size) {
    Bucket& bucket = m_buckets[bucketOf(size)];
    if (bucket.count >= kMostKept) {
      ::operator delete(memory);
      return;
    }
    bucket.head = new (memory) Block{bucket.head};
    ++bucket.count;
  }

 private:
  struct Block {
    Block* next;
  };
  struct Bucket {
    Block* head;
    std::size_t count;
  };
  static std::size_t bucketOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }
  std::array<Bucket, kLargest / kStep> m_buckets;
};

// Each thread keeps its own (actions are made and dropped on the main thread).
thread_local constinit ActionPool t_pool{};

}  // namespace

void* Action::operator new(std::size_t size) {
  if (!kPooled || size == 0 || size > ActionPool::kLargest) return ::operator new(size);
  return t_pool.take(size);
}

void Action::operator delete(void* memory, std::size_t size) noexcept {
  if (!memory) return;
  if (!kPooled || size == 0 || size > ActionPool::kLargest) {
    ::operator delete(memory);
    return;
  }
  t_pool.give(memory, size);
}

void Action::startWithTarget(Node* target) { m_target = target; }

void Action::stop() { m_target = nullptr; }

RefPtr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const {
  RefPtr<Action> copy = clone();
  return RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(copy.get()));
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_elapsed = 0;
}

void ActionInterval::step(double dt) {
  m_elapsed += dt;
  if (m_duration <= kTimeEpsilon) {
    update(1);
    return;
  }
  update(isDone() ? 1.0 : std::clamp(m_elapsed / m_duration, 0.0, 1.0));
}

double ActionInterval::timeToNextEvent() const {
  // Before its first step nothing has run, so a call back at the very start is still ahead.
  const double local = m_elapsed > 0 ? m_elapsed : -1;
  return std::max(0.0, nextEventAfter(local) - std::max(0.0, local));
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  m_done = false;
}

void ActionInstant::step(double) {
  if (m_done) return;
  m_done = true;
  update(1);
}

}  // namespace engine
