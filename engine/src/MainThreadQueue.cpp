// MainThreadQueue: a locked list swapped out once per frame.
#include "engine/MainThreadQueue.h"

namespace engine {

// Carries tasks from the posting threads to the one that calls runPending, which swaps the whole
// list out under the lock and runs it after letting go.
MainThreadQueue& MainThreadQueue::getInstance() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tasks.push_back(std::move(task));
  m_pending.store(m_tasks.size(), std::memory_order_release);
}

size_t MainThreadQueue::runPending() {
  if (pendingCount() == 0) return 0;
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    batch.swap(m_tasks);
    m_pending.store(0, std::memory_order_release);
  }
  // The lock is free here, so a task may post again; what it posts waits for the next call.
  for (auto& task : batch) task();
  return batch.size();
}

}  // namespace engine
