// HttpClient: HTTP GET on background workers, completions delivered on the main thread.
//
// A request names a URL and a tag, may hold a target that stays alive until the request's
// completion has run, and a callback that receives the response on the main thread (through
// MainThreadQueue, which the main loop runs each frame). Transfers use libcurl with TLS
// certificate and host-name checks always on; only http and https URLs are fetched. A reply body
// is capped (1 MiB unless the request asks for more; past it the request fails), at most a few
// redirects are followed and never from https to http, and a failure is logged with the address's
// scheme, host and path only (see HttpPolicy).
//
//   HttpRequest req;
//   req.url = base + "checkin.php";
//   req.tag = "checkin";
//   req.target = this;  // kept alive until onComplete has returned
//   req.onComplete = [this](const HttpResponse& r) { onCheckinReply(r); };
//   HttpClient::getInstance().send(std::move(req));
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Ref.h"

namespace engine {

struct HttpResponse {
  // True only for a transfer without a transport error that ended with a 2xx status.
  bool succeeded = false;
  // The HTTP status; 0 when no response arrived (refused, timed out, cancelled).
  long responseCode = 0;
  // Why the request did not succeed; empty on success.
  std::string errorText;
  // The response body as received, also for non-2xx statuses.
  std::string body;
  // The request's tag and URL, so one handler can serve several requests.
  std::string tag;
  std::string url;
};

struct HttpRequest {
  std::string url;
  std::string tag;
  // Kept alive (one reference) until onComplete has returned on the main thread.
  RefPtr<Ref> target;
  // Runs on the main thread with the outcome; may be empty.
  std::function<void(const HttpResponse&)> onComplete;
  // Time-outs for connecting and for the whole transfer; zero or less keeps the default.
  std::chrono::milliseconds connectTimeout{kDefaultConnectTimeout};
  std::chrono::milliseconds totalTimeout{kDefaultTotalTimeout};
  // The largest reply body taken; a longer one fails the request with an empty body.
  size_t maxBodyBytes = kDefaultMaxBodyBytes;

  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10000};
  static constexpr std::chrono::milliseconds kDefaultTotalTimeout{30000};
  static constexpr size_t kDefaultMaxBodyBytes = size_t{1} << 20;
};

class HttpClient {
 public:
  // The process-wide client used by the game.
  static HttpClient& getInstance();

  // A client with its own workers (started on the first send); tests make their own.
  explicit HttpClient(size_t workerCount = 2);
  // Cancels what is still running and joins the workers (see shutdown).
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues a GET. Its completion is always posted to the main thread exactly once,
  // also for a malformed URL or a client that is shutting down. Call on the main thread.
  void send(HttpRequest request);

  // Stops the workers: transfers in progress are aborted, queued ones are not started;
  // each of them still gets a failed completion ("cancelled"), and so does every later send.
  // Joins the worker threads before returning. At exit the host calls this and then runs the
  // main-thread queue once more, so targets are released while the scenes still exist.
  void shutdown();

  // Requests sent whose completion has not yet been handed to the main thread.
  size_t pendingCount() const;

  // Percent-encodes a query value: RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~)
  // are kept, every other byte becomes %XX with upper-case hex digits.
  static std::string urlEncode(const std::string& value);

 private:
  struct Transfer;
  friend struct FetchCallbacks;  // the browser backend's fetch callbacks

  void startWorkersLocked();
  void runWorker();
  void perform(Transfer& transfer) const;
  // Hands a finished transfer to the main thread; it is released there, never on a worker.
  void postCompletion(std::unique_ptr<Transfer> transfer);
  void failAndPost(std::unique_ptr<Transfer> transfer, const std::string& why);

  const size_t m_workerCount;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::unique_ptr<Transfer>> m_queue;
  std::vector<std::thread> m_workers;
  size_t m_pending = 0;
  std::atomic<bool> m_stopping{false};
};

}  // namespace engine
