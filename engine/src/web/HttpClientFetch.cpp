// HttpClient in the browser: GETs through emscripten_fetch (the page's XMLHttpRequest).
//
// The browser runs the transfer and calls back on the page's one thread between frames; the
// completion is then posted to MainThreadQueue, so the game sees it at the start of a frame as it
// does on the desktop. The body cap and the logged address follow HttpPolicy as the curl client
// does; the browser follows redirects itself (its own limit, and an https page never fetches plain
// http) and applies its own TLS checks. A service on another origin must allow the page's (CORS).
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdio>
#include <cstring>

#include "engine/HttpClient.h"
#include "engine/HttpPolicy.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"

namespace engine {

struct HttpClient::Transfer {
  HttpRequest request;
  HttpResponse response;
  HttpClient* client = nullptr;
  double startedMs = 0;
  bool overCap = false;  // the reply grew past the body cap; the fetch is being closed
};

namespace {

bool isSuccessStatus(long code) { return code >= 200 && code < 300; }

// The browser would also fetch data:, blob: and file: addresses; the game asks for web ones only.
bool isWebUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

long positiveOr(std::chrono::milliseconds value, std::chrono::milliseconds fallback) {
  return static_cast<long>((value.count() > 0 ? value : fallback).count());
}

}  // namespace

// The browser's callbacks: they take the fetch's outcome and hand the transfer to the main queue.
struct FetchCallbacks {
  using Transfer = HttpClient::Transfer;

  static Transfer* transferOf(emscripten_fetch_t* fetch) { return static_cast<Transfer*>(fetch->userData); }

  // Why a fetch that ended without a 2xx reply failed, in the words the curl client uses.
  static std::string failureText(const Transfer& transfer, const emscripten_fetch_t* fetch) {
    if (transfer.overCap) return http::tooLargeError(transfer.request.maxBodyBytes);
    if (fetch->status != 0) return "HTTP status " + std::to_string(fetch->status);
    const double elapsedMs = emscripten_get_now() - transfer.startedMs;
    // The page's request reports a time-out as a failure like any other; the clock tells them apart.
    if (elapsedMs + 50 >= positiveOr(transfer.request.totalTimeout, HttpRequest::kDefaultTotalTimeout))
      return "timed out";
    return "no reply (refused, unreachable or not allowed for this page)";
  }

  static void onDone(emscripten_fetch_t* fetch) {
    std::unique_ptr<Transfer> transfer(transferOf(fetch));
    fetch->userData = nullptr;
    HttpResponse& response = transfer->response;
    response.responseCode = transfer->overCap ? 0 : fetch->status;
    if (!transfer->overCap && fetch->data && fetch->numBytes > 0) {
      const size_t kept = std::min<size_t>(fetch->numBytes, transfer->request.maxBodyBytes);
      response.body.assign(fetch->data, kept);
      if (kept < fetch->numBytes) transfer->overCap = true;
    }
    response.succeeded = !transfer->overCap && isSuccessStatus(response.responseCode);
    if (!response.succeeded) response.errorText = failureText(*transfer, fetch);
    if (transfer->overCap) response.body.clear();
    const bool closing = transfer->overCap && fetch->readyState != 4;
    HttpClient* client = transfer->client;
    client->postCompletion(std::move(transfer));
    // A fetch cut short is being closed by onProgress already; closing it twice is an error.
    if (!closing) emscripten_fetch_close(fetch);
  }

  // Stops a reply as soon as it is known to be too large, before the browser holds all of it.
  static void onProgress(emscripten_fetch_t* fetch) {
    Transfer* transfer = transferOf(fetch);
    if (!transfer || transfer->overCap) return;
    const size_t limit = transfer->request.maxBodyBytes;
    if (fetch->totalBytes > limit || fetch->dataOffset + fetch->numBytes > limit) {
      transfer->overCap = true;
      emscripten_fetch_close(fetch);  // calls onDone (as an error) and frees the fetch
    }
  }
};

HttpClient& HttpClient::getInstance() {
  static HttpClient client;
  return client;
}

HttpClient::HttpClient(size_t workerCount) : m_workerCount(workerCount > 0 ? workerCount : 1) {
  MainThreadQueue::getInstance();
}

HttpClient::~HttpClient() { m_stopping = true; }

void HttpClient::send(HttpRequest request) {
  auto transfer = std::make_unique<Transfer>();
  transfer->response.tag = request.tag;
  transfer->response.url = request.url;
  transfer->request = std::move(request);
  transfer->client = this;
  ++m_pending;
  if (m_stopping) return failAndPost(std::move(transfer), "cancelled: the HTTP client is shut down");
  if (transfer->request.url.empty()) return failAndPost(std::move(transfer), "empty URL");
  if (!isWebUrl(transfer->request.url)) return failAndPost(std::move(transfer), "only http and https URLs are fetched");

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  // The page's request has one time-out for the whole transfer; connecting is part of it.
  attr.timeoutMSecs = static_cast<unsigned>(positiveOr(transfer->request.totalTimeout, HttpRequest::kDefaultTotalTimeout));
  attr.onsuccess = FetchCallbacks::onDone;
  attr.onerror = FetchCallbacks::onDone;
  attr.onprogress = FetchCallbacks::onProgress;
  transfer->startedMs = emscripten_get_now();
  const std::string url = transfer->request.url;
  attr.userData = transfer.release();
  emscripten_fetch(&attr, url.c_str());
}

// Transfers already with the browser still complete (as they will); only later sends are refused.
void HttpClient::shutdown() { m_stopping = true; }

size_t HttpClient::pendingCount() const { return m_pending; }

std::string HttpClient::urlEncode(const std::string& value) { return http::percentEncode(value); }

void HttpClient::failAndPost(std::unique_ptr<Transfer> transfer, const std::string& why) {
  transfer->response.succeeded = false;
  transfer->response.errorText = why;
  postCompletion(std::move(transfer));
}

void HttpClient::postCompletion(std::unique_ptr<Transfer> transfer) {
  std::shared_ptr<Transfer> shared(std::move(transfer));
  MainThreadQueue::getInstance().post([shared = std::move(shared)] {
    http::deliver(shared->request, shared->response);
  });
  --m_pending;
}

}  // namespace engine
