// HttpPolicy: the rules every HTTP backend applies, whatever does the transfer — a reply body is
// capped, redirects are few and never lead from https to http, and logs show a request's address
// without its query (which may hold an invite code) or any user name and password.
#pragma once

#include <cstddef>
#include <string>

#include "engine/HttpClient.h"

namespace engine::http {

// The most redirects one request follows.
constexpr int kMaxRedirects = 3;

// Collects a reply body of at most `limit` bytes. A piece that would pass the limit is refused and
// the body emptied, so a server that never stops sending costs no more memory than the limit.
class CappedBody {
 public:
  CappedBody(std::string& body, size_t limit) : m_body(body), m_limit(limit) {}

  // Appends a piece of the body; false once the body would be larger than the limit.
  bool append(const char* data, size_t size);
  // Whether the body passed its limit (it is then empty).
  bool overflowed() const { return m_overflowed; }
  size_t limit() const { return m_limit; }
  // Starts over with an empty body (the reply of the next redirect).
  void restart();

 private:
  std::string& m_body;
  const size_t m_limit;
  bool m_overflowed = false;
};

// The error text of a reply whose body passed `limit` bytes.
std::string tooLargeError(size_t limit);

// Whether a request at `from` may follow a redirect to `to`: only http and https addresses, and an
// https request never continues over plain http. Schemes are compared without regard to case.
bool mayRedirect(const std::string& from, const std::string& to);

// Why mayRedirect refused, for the request's error text.
std::string redirectRefusal(const std::string& from, const std::string& to);

// The address as a log may show it: scheme, host with its port, and path. No user or password,
// no query, no fragment. Text that is not an address of that shape shows as its scheme alone.
std::string loggableUrl(const std::string& url);

// A query value percent-encoded: RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~) stay, every
// other byte becomes %XX with upper-case hex digits.
std::string percentEncode(const std::string& value);

// Hands a finished transfer to its caller on the main thread: a failure is logged (with the address
// as loggableUrl shows it), onComplete runs, then the request's target is let go.
void deliver(HttpRequest& request, const HttpResponse& response);

}  // namespace engine::http
