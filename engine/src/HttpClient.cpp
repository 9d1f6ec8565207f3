// HttpClient: libcurl transfers on a small pool of worker threads.
//
// A request's target and callback belong to the main thread: a transfer moves through the
// worker untouched (no reference count changes there) and is destroyed only after its
// completion ran on the main thread.
//
// libcurl (and the thirty-odd libraries it needs) is opened by the first transfer, on a worker:
// most runs make no request before their first frame, so none of it is loaded at start-up.
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "engine/HttpPolicy.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/SharedLibrary.h"

namespace engine {

struct HttpClient::Transfer {
  HttpRequest request;
  HttpResponse response;
};

namespace {

// The file the dynamic loader knows libcurl by (its soname on Debian and most systems).
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The libcurl functions the client calls, taken from the library when it is first opened.
struct Curl {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  // Why transfers cannot run ("" when the library is ready).
  std::string unusable;
};

Curl openCurl() {
  // Kept open for the rest of the process: workers may still be in a transfer while it ends.
  static SharedLibrary* const library = new SharedLibrary(kCurlLibrary);
  Curl curl;
  curl.globalInit = library->function<decltype(curl.globalInit)>("curl_global_init");
  curl.easyInit = library->function<decltype(curl.easyInit)>("curl_easy_init");
  curl.easySetopt = library->function<decltype(curl.easySetopt)>("curl_easy_setopt");
  curl.easyGetinfo = library->function<decltype(curl.easyGetinfo)>("curl_easy_getinfo");
  curl.easyPerform = library->function<decltype(curl.easyPerform)>("curl_easy_perform");
  curl.easyCleanup = library->function<decltype(curl.easyCleanup)>("curl_easy_cleanup");
  curl.easyStrerror = library->function<decltype(curl.easyStrerror)>("curl_easy_strerror");
  const bool complete = curl.globalInit && curl.easyInit && curl.easySetopt && curl.easyGetinfo &&
                        curl.easyPerform && curl.easyCleanup && curl.easyStrerror;
  if (!complete) {
    curl.unusable = "the HTTP library is missing: " + library->error();
  } else if (const CURLcode rc = curl.globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    curl.unusable = std::string("libcurl start-up failed: ") + curl.easyStrerror(rc);
  }
  if (!curl.unusable.empty()) LOG_ERROR("HttpClient: %s; every request fails", curl.unusable.c_str());
  return curl;
}

// The process's libcurl, opened (and started) by the first caller; thread-safe.
const Curl& curlLibrary() {
  static const Curl curl = openCurl();
  return curl;
}

using SteadyClock = std::chrono::steady_clock;

// Returning less than was given makes curl end the transfer with a write error.
size_t appendBody(char* data, size_t size, size_t count, void* body) {
  return static_cast<http::CappedBody*>(body)->append(data, size * count) ? size * count : 0;
}

std::chrono::milliseconds positiveOr(std::chrono::milliseconds value, std::chrono::milliseconds fallback) {
  return value.count() > 0 ? value : fallback;
}

// A non-zero return aborts the transfer; curl calls this at least about once a second.
int abortWhenStopping(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

bool isSuccessStatus(long code) { return code >= 200 && code < 300; }

// Settings every transfer shares: plain GET, checked TLS, bounded time and size, web protocols only.
// Redirects are followed here, hop by hop, so each one passes http::mayRedirect.
void configure(const Curl& api, CURL* curl, const HttpRequest& request, http::CappedBody* body, char* errorBuffer) {
  api.easySetopt(curl, CURLOPT_HTTPGET, 1L);
  api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM; we are threaded
  api.easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  api.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  api.easySetopt(curl, CURLOPT_WRITEDATA, body);
  // A declared length past the cap fails before any of the body is read.
  api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(body->limit()));
  api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(positiveOr(request.connectTimeout, HttpRequest::kDefaultConnectTimeout).count()));
  api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
}

// The address curl would go to next, or "" when the reply is no redirect.
std::string redirectTarget(const Curl& api, CURL* curl) {
  const char* next = nullptr;
  api.easyGetinfo(curl, CURLINFO_REDIRECT_URL, &next);
  return next ? next : "";
}

// Runs the request and each redirect it may follow; why a redirect was not followed goes to `refusal`.
// The time-out covers the whole request, every redirect included.
CURLcode transferFollowingRedirects(const Curl& api, CURL* curl, const HttpRequest& request, http::CappedBody& body,
                                    long& responseCode, std::string& refusal) {
  const SteadyClock::time_point deadline =
      SteadyClock::now() + positiveOr(request.totalTimeout, HttpRequest::kDefaultTotalTimeout);
  std::string url = request.url;
  for (int redirects = 0;; ++redirects) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    api.easySetopt(curl, CURLOPT_URL, url.c_str());
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(left.count(), 1)));
    const CURLcode rc = api.easyPerform(curl);
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
    const std::string next = rc == CURLE_OK ? redirectTarget(api, curl) : std::string();
    if (next.empty()) return rc;
    if (!http::mayRedirect(url, next)) {
      refusal = http::redirectRefusal(url, next);
      return rc;
    }
    if (redirects == http::kMaxRedirects) {
      refusal = "more than " + std::to_string(http::kMaxRedirects) + " redirects";
      return rc;
    }
    body.restart();
    url = next;
  }
}

}  // namespace

HttpClient& HttpClient::getInstance() {
  static HttpClient client;
  return client;
}

HttpClient::HttpClient(size_t workerCount) : m_workerCount(workerCount > 0 ? workerCount : 1) {
  // Constructed first, so the queue outlives every client that posts to it.
  MainThreadQueue::getInstance();
}

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::send(HttpRequest request) {
  auto transfer = std::make_unique<Transfer>();
  transfer->response.tag = request.tag;
  transfer->response.url = request.url;
  transfer->request = std::move(request);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pending;
    if (!m_stopping && !transfer->request.url.empty()) {
      startWorkersLocked();
      m_queue.push_back(std::move(transfer));
      m_wake.notify_one();
      return;
    }
  }
  failAndPost(std::move(transfer), m_stopping ? "cancelled: the HTTP client is shut down" : "empty URL");
}

void HttpClient::shutdown() {
  std::vector<std::thread> workers;
  std::deque<std::unique_ptr<Transfer>> unstarted;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    workers.swap(m_workers);
    unstarted.swap(m_queue);
  }
  m_wake.notify_all();
  for (auto& worker : workers) worker.join();
  for (auto& transfer : unstarted) failAndPost(std::move(transfer), "cancelled");
}

size_t HttpClient::pendingCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pending;
}

std::string HttpClient::urlEncode(const std::string& value) { return http::percentEncode(value); }

void HttpClient::startWorkersLocked() {
  while (m_workers.size() < m_workerCount) m_workers.emplace_back([this] { runWorker(); });
}

void HttpClient::runWorker() {
  for (;;) {
    std::unique_ptr<Transfer> transfer;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
      if (m_stopping) return;  // shutdown() fails whatever is still queued
      transfer = std::move(m_queue.front());
      m_queue.pop_front();
    }
    perform(*transfer);
    postCompletion(std::move(transfer));
  }
}

void HttpClient::perform(Transfer& transfer) const {
  HttpResponse& response = transfer.response;
  const Curl& api = curlLibrary();
  if (!api.unusable.empty()) {
    response.errorText = api.unusable;
    return;
  }
  CURL* curl = api.easyInit();
  if (!curl) {
    response.errorText = "could not create a transfer";
    return;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  http::CappedBody body(response.body, transfer.request.maxBodyBytes);
  configure(api, curl, transfer.request, &body, errorBuffer);
  api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
  api.easySetopt(curl, CURLOPT_XFERINFODATA, &m_stopping);

  std::string refusal;
  const CURLcode rc = transferFollowingRedirects(api, curl, transfer.request, body, response.responseCode, refusal);
  api.easyCleanup(curl);

  if (!refusal.empty()) {
    response.errorText = refusal;
  } else if (body.overflowed() || rc == CURLE_FILESIZE_EXCEEDED) {
    response.errorText = http::tooLargeError(body.limit());
    response.body.clear();
  } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
    response.errorText = "cancelled";
  } else if (rc != CURLE_OK) {
    response.errorText = errorBuffer[0] ? errorBuffer : api.easyStrerror(rc);
  } else if (!isSuccessStatus(response.responseCode)) {
    response.errorText = "HTTP status " + std::to_string(response.responseCode);
  } else {
    response.succeeded = true;
  }
}

void HttpClient::failAndPost(std::unique_ptr<Transfer> transfer, const std::string& why) {
  transfer->response.succeeded = false;
  transfer->response.errorText = why;
  postCompletion(std::move(transfer));
}

void HttpClient::postCompletion(std::unique_ptr<Transfer> transfer) {
  // The queue's task type must be copyable; sharing is safe because the worker keeps no copy.
  std::shared_ptr<Transfer> shared(std::move(transfer));
  std::function<void()> completion = [shared = std::move(shared)] {
    http::deliver(shared->request, shared->response);
  };
  // Posted and counted down in one step under the lock: whoever reads no transfer pending finds
  // every completion already on the main-thread queue, and a completion that has run is never
  // still counted as pending.
  std::lock_guard<std::mutex> lock(m_mutex);
  MainThreadQueue::getInstance().post(std::move(completion));
  --m_pending;
}

}  // namespace engine
