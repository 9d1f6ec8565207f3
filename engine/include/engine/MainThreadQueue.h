// MainThreadQueue: work posted from background threads, run on the main thread each frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  static MainThreadQueue& getInstance();

  // Queues a task; safe from any thread. It runs at the start of a later frame.
  void post(std::function<void()> task);
  // Runs every task queued so far, in order; tasks they post wait for the next call.
  // Returns how many ran.
  size_t runPending();
  size_t pendingCount() const { return m_pending.load(std::memory_order_acquire); }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::function<void()>> m_tasks;
  // The length of m_tasks, set under the lock: every frame asks, and nearly always nothing waits.
  std::atomic<size_t> m_pending{0};
};

}  // namespace engine
