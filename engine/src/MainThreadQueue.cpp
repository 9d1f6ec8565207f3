// MainThreadQueue: a locked list swapped out once per frame.
#include "engine/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::getInstance() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tasks.push_back(std::move(task));
}

size_t MainThreadQueue::runPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    batch.swap(m_tasks);
  }
  for (auto& task : batch) task();
  return batch.size();
}

size_t MainThreadQueue::pendingCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_tasks.size();
}

}  // namespace engine
