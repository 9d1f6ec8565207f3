// DecodeAhead: a fixed list of jobs shared by a few workers and the main thread, each job done once.
#include "DecodeAhead.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {

SDL_Surface* decodePicture(const std::string& fullPath, std::string& why) {
  SDL_Surface* loaded = IMG_Load(fullPath.c_str());
  if (!loaded) {
    why = "cannot load image '" + fullPath + "': " + IMG_GetError();
    return nullptr;
  }
  // A PNG with alpha comes in that order already: no second copy.
  if (loaded->format->format == SDL_PIXELFORMAT_ABGR8888 && !SDL_MUSTLOCK(loaded)) return loaded;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) why = "cannot convert '" + fullPath + "': " + SDL_GetError();
  return rgba;
}

namespace {

class DecodeJobs {
 public:
  ~DecodeJobs() { drop(); }

  void start(const std::vector<std::string>& fullPaths) {
    const std::lock_guard<std::mutex> hold(m_lock);
    if (!m_jobs.empty() || fullPaths.empty() || kMostWorkers == 0) return;
    for (const std::string& path : fullPaths) {
      const bool listed = std::any_of(m_jobs.begin(), m_jobs.end(), [&](const Job& job) { return job.path == path; });
      if (!listed) m_jobs.push_back(Job{path, State::Queued, nullptr, {}});
    }
    // A few: the first screen's largest picture is decoded beside the rest and beside the main thread.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const size_t workers = std::min<size_t>({m_jobs.size(), cores - 1, kMostWorkers});
    for (size_t i = 0; i < workers; ++i) {
      try {
        m_workers.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: what no worker begins is decoded when it is asked for
      }
    }
  }

  SDL_Surface* take(const std::string& fullPath, bool& started, std::string& why) {
    std::unique_lock<std::mutex> hold(m_lock);
    const auto job = std::find_if(m_jobs.begin(), m_jobs.end(),
                                  [&](const Job& j) { return j.path == fullPath && j.state != State::Taken; });
    started = job != m_jobs.end();
    if (!started) return nullptr;
    if (job->state == State::Queued) {  // no worker got to it: decoded here rather than waited for
      job->state = State::Taken;
      hold.unlock();
      return decodePicture(fullPath, why);
    }
    m_finished.wait(hold, [&] { return job->state == State::Done; });
    job->state = State::Taken;
    why = std::move(job->why);
    return std::exchange(job->surface, nullptr);
  }

  void drop() {
    std::vector<std::thread> workers;
    {
      const std::lock_guard<std::mutex> hold(m_lock);
      for (Job& job : m_jobs)
        if (job.state == State::Queued) job.state = State::Taken;
      workers.swap(m_workers);
    }
    for (std::thread& worker : workers) worker.join();
    const std::lock_guard<std::mutex> hold(m_lock);
    for (Job& job : m_jobs)
      if (job.surface) SDL_FreeSurface(job.surface);
    m_jobs.clear();
  }

 private:
#ifdef __EMSCRIPTEN__
  static constexpr size_t kMostWorkers = 0;  // the browser build has no threads
#else
  static constexpr size_t kMostWorkers = 3;
#endif
  enum class State { Queued, Running, Done, Taken };
  struct Job {
    std::string path;
    State state = State::Queued;
    SDL_Surface* surface = nullptr;
    std::string why;
  };

  // Takes the next job nobody has begun until none is left. The list is not resized while workers run.
  void work() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
      const auto job = std::find_if(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.state == State::Queued; });
      if (job == m_jobs.end()) return;
      job->state = State::Running;
      hold.unlock();
      std::string why;
      SDL_Surface* surface = decodePicture(job->path, why);
      hold.lock();
      job->surface = surface;
      job->why = std::move(why);
      job->state = State::Done;
      m_finished.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_finished;
  std::vector<Job> m_jobs;
  std::vector<std::thread> m_workers;
};

DecodeJobs& jobs() {
  static DecodeJobs decodes;
  return decodes;
}

}  // namespace

void startDecodingAhead(const std::vector<std::string>& fullPaths) { jobs().start(fullPaths); }

SDL_Surface* takeDecodedAhead(const std::string& fullPath, bool& started, std::string& why) {
  return jobs().take(fullPath, started, why);
}

void dropDecodedAhead() { jobs().drop(); }

}  // namespace engine
