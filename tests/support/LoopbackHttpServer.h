// LoopbackHttpServer: a tiny HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests.
//
// Listens on a free port, answers each connection on its own thread with the reply the
// route function gives for the request target, then closes. A reply may wait before it is
// sent (to outlast a client's time-out); stopping the server cuts every wait short. A reply may
// also never end (its body sent again and again until the client hangs up) or declare a length
// other than its body's.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct LoopbackReply {
  int status = 200;
  std::string body;
  std::chrono::milliseconds delay{0};
  std::string location;  // sent as a Location header when not empty
  bool endless = false;   // no length given; the body repeats until the client goes away
  long long declaredLength = -1;  // the Content-Length sent instead of the body's size
};

class LoopbackHttpServer {
 public:
  using Route = std::function<LoopbackReply(const std::string& target)>;

  explicit LoopbackHttpServer(Route route) : m_route(std::move(route)) {
    m_listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(m_listenFd, 32);
    socklen_t len = sizeof addr;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
  }

  ~LoopbackHttpServer() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    m_acceptor.join();
    for (auto& t : m_connections) t.join();
    close(m_listenFd);
  }

  int port() const { return m_port; }
  std::string url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
  }
  // Every request target received so far, in arrival order.
  std::vector<std::string> targets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
  }

 private:
  void acceptLoop() {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return;
      }
      pollfd p{m_listenFd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int fd = accept(m_listenFd, nullptr, nullptr);
      if (fd < 0) continue;
      const timeval readLimit{5, 0};  // a silent client cannot hold the server's shutdown
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &readLimit, sizeof readLimit);
      m_connections.emplace_back([this, fd] { serve(fd); });
    }
  }

  static std::string readRequestHead(int fd) {
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    return head;
  }

  static std::string targetOf(const std::string& head) {
    const size_t start = head.find(' ');
    const size_t end = head.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return {};
    return head.substr(start + 1, end - start - 1);
  }

  void serve(int fd) {
    const std::string target = targetOf(readRequestHead(fd));
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_targets.push_back(target);
    }
    const LoopbackReply reply = m_route(target);
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_wake.wait_for(lock, reply.delay, [this] { return m_stopping; })) {
        close(fd);
        return;
      }
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\nContent-Type: text/plain\r\n";
    if (!reply.endless) {
      const long long length = reply.declaredLength >= 0 ? reply.declaredLength : static_cast<long long>(reply.body.size());
      out += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    if (!reply.location.empty()) out += "Location: " + reply.location + "\r\n";
    out += "Connection: close\r\n\r\n" + reply.body;
    bool sent = send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size());
    while (sent && reply.endless && !stopping()) {
      sent = !reply.body.empty() && send(fd, reply.body.data(), reply.body.size(), MSG_NOSIGNAL) > 0;
    }
    shutdown(fd, SHUT_WR);
    close(fd);
  }

  bool stopping() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
  }

  Route m_route;
  int m_listenFd = -1;
  int m_port = 0;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::vector<std::string> m_targets;
  std::thread m_acceptor;
  std::vector<std::thread> m_connections;  // touched only by the acceptor, then by the destructor
};

// A port on loopback that nobody listens on: bound, read, closed again.
inline int closedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace nettest
