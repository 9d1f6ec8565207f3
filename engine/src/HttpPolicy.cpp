// HttpPolicy: the body cap, the redirect rule and the address shown in logs, shared by every backend.
#include "engine/HttpPolicy.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/Log.h"

namespace engine::http {
namespace {

constexpr std::string_view kSchemeEnd = "://";

// The lower-case scheme of an absolute address ("" when it has none).
std::string schemeOf(std::string_view url) {
  const size_t end = url.find(kSchemeEnd);
  if (end == std::string_view::npos || end == 0) return {};
  std::string scheme;
  // Every character before the first "://" must be one a scheme may hold, so a relative address
  // with a full one in its query gives "" rather than a wrong scheme.
  for (const char c : url.substr(0, end)) {
    const auto byte = static_cast<unsigned char>(c);
    if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(byte));
  }
  // Index 0 exists because an empty scheme was turned away above.
  return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace

bool CappedBody::append(const char* data, size_t size) {
  if (m_overflowed) return false;
  // Comparing with the room left avoids a sum that could wrap. With a limit of 10 and 8 bytes
  // held, 3 more are refused whole and the 8 are dropped too.
  if (size > m_limit - m_body.size()) {
    m_overflowed = true;
    std::string().swap(m_body);  // gives the memory back, not only the length
    return false;
  }
  m_body.append(data, size);
  return true;
}

// Lets the next reply start from nothing, with the whole limit open to it again.
void CappedBody::restart() {
  m_body.clear();
  m_overflowed = false;
}

std::string tooLargeError(size_t limit) { return "reply larger than " + std::to_string(limit) + " bytes"; }

bool mayRedirect(const std::string& from, const std::string& to) {
  const std::string target = schemeOf(to);
  if (!isWebScheme(target)) return false;
  // From https only https will do; from anything else http is accepted too.
  return schemeOf(from) != "https" || target == "https";
}

// Meant for a pair mayRedirect has turned down: with a web target, the only cause left is a step
// from https to http.
std::string redirectRefusal(const std::string& from, const std::string& to) {
  const std::string target = schemeOf(to);
  if (!isWebScheme(target)) return "redirect to a " + (target.empty() ? std::string("non-web") : target) + " address refused";
  return "redirect from " + schemeOf(from) + " to " + target + " refused";
}

std::string loggableUrl(const std::string& url) {
  const std::string scheme = schemeOf(url);
  if (scheme.empty()) return "(not an address)";
  const std::string_view rest = std::string_view(url).substr(url.find(kSchemeEnd) + kSchemeEnd.size());
  // The authority is cut off first, so an "@" in the path or query is not taken for the end of the
  // user part.
  const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authorityEnd);
  // The last "@" counts, so a password that holds one itself is still dropped whole.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  const std::string_view afterAuthority = rest.substr(authorityEnd);
  const std::string_view path = afterAuthority.substr(0, std::min(afterAuthority.find_first_of("?#"), afterAuthority.size()));
  return scheme + std::string(kSchemeEnd) + std::string(authority) + std::string(path);
}

std::string percentEncode(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(value.size() * 3);
  for (const unsigned char c : value) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += static_cast<char>(c);
    } else {
      // The high four bits come first: a space, 0x20, becomes "%20".
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xF];
    }
  }
  return encoded;
}

void deliver(HttpRequest& request, const HttpResponse& response) {
  if (!response.succeeded) {
    LOG_ERROR("HttpClient: GET %s (tag \"%s\") failed: %s", loggableUrl(response.url).c_str(), response.tag.c_str(),
              response.errorText.c_str());
  }
  if (request.onComplete) request.onComplete(response);
  // Let go only after the callback has run, so the request holds its target throughout the call.
  request.target.reset();
}

}  // namespace engine::http
