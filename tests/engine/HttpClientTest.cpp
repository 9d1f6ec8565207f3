// HttpClient tests: real transfers against servers on loopback, completions on this thread.
#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/HttpClient.h"
#include "engine/HttpPolicy.h"
#include "engine/MainThreadQueue.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainThreadQueue;
using nettest::LoopbackHttpServer;
using nettest::LoopbackReply;
using nettest::closedLoopbackPort;

LoopbackReply routeTestPaths(const std::string& target) {
  if (target == "/hello") return {200, "hello", 0ms, ""};
  if (target == "/created") return {201, "made", 0ms, ""};
  if (target == "/missing") return {404, "not here", 0ms, ""};
  if (target == "/broken") return {500, "oops", 0ms, ""};
  if (target == "/slow") return {200, "late", 3000ms, ""};
  if (target == "/stall") return {200, "never", 60000ms, ""};
  if (target == "/moved") return {302, "", 0ms, "/hello"};
  if (target == "/to-file") return {302, "", 0ms, "file:///etc/hostname"};
  if (target == "/endless") return {200, std::string(64 * 1024, 'x'), 0ms, "", true};
  if (target == "/declares-too-much") return {200, "short", 0ms, "", false, 1LL << 40};
  // "/size/N": a body of N bytes; "/hop/N": N redirects before the body "arrived".
  if (target.starts_with("/size/")) return {200, std::string(std::stoul(target.substr(6)), 'x'), 0ms, ""};
  if (target.starts_with("/hop/")) {
    const int left = std::stoi(target.substr(5));
    if (left == 0) return {200, "arrived", 0ms, ""};
    return {302, "", 0ms, "/hop/" + std::to_string(left - 1)};
  }
  return {200, target, 0ms, ""};  // everything else echoes its request target
}

// What one completion saw, filled on the thread it ran on.
struct Outcome {
  int calls = 0;
  HttpResponse response;
  std::thread::id thread;
};

HttpRequest requestInto(const std::string& url, const std::string& tag, Outcome& outcome) {
  HttpRequest req;
  req.url = url;
  req.tag = tag;
  req.onComplete = [&outcome](const HttpResponse& r) {
    ++outcome.calls;
    outcome.response = r;
    outcome.thread = std::this_thread::get_id();
  };
  return req;
}

// Runs the main-thread queue, as the main loop does each frame, until done() or a generous limit.
bool runMainQueueUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 6000; ++round) {
    MainThreadQueue::getInstance().runPending();
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

class NetHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { MainThreadQueue::getInstance().runPending(); }
  LoopbackHttpServer server{routeTestPaths};
};

struct OutcomeCase {
  const char* name;
  std::string target;  // on the test server; empty: a closed port
  std::chrono::milliseconds totalTimeout;
  bool succeeded;
  long code;
  const char* body;
  const char* errorHas;  // a fragment the error text must contain; "" for no error
};
// Shows the case by its name in test output.
inline void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

TEST_F(NetHttpClientTest, EachOutcomeCompletesOnceOnTheMainThread) {
  const OutcomeCase cases[] = {
      {"success with body", "/hello", 0ms, true, 200, "hello", ""},
      {"other 2xx", "/created", 0ms, true, 201, "made", ""},
      {"redirect followed", "/moved", 0ms, true, 200, "hello", ""},
      {"not found", "/missing", 0ms, false, 404, "not here", "404"},
      {"server error", "/broken", 0ms, false, 500, "oops", "500"},
      {"closed port", "", 0ms, false, 0, "", "onnect"},
      {"slow reply past the time-out", "/slow", 300ms, false, 0, "", "timed out"},
      {"redirect to a local file refused", "/to-file", 0ms, false, 302, "", "file"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = c.target.empty()
                                ? "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x"
                                : server.url(c.target);
    Outcome outcome;
    HttpRequest req = requestInto(url, c.name, outcome);
    req.totalTimeout = c.totalTimeout;
    HttpClient::getInstance().send(std::move(req));
    ASSERT_TRUE(runMainQueueUntil([&] { return outcome.calls > 0; }));
    MainThreadQueue::getInstance().runPending();

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_EQ(outcome.response.succeeded, c.succeeded);
    EXPECT_EQ(outcome.response.responseCode, c.code);
    if (c.succeeded || c.code != 0) {
      EXPECT_EQ(outcome.response.body, c.body);
    }
    EXPECT_EQ(outcome.response.tag, c.name);
    EXPECT_EQ(outcome.response.url, url);
    if (*c.errorHas) {
      EXPECT_NE(outcome.response.errorText.find(c.errorHas), std::string::npos)
          << outcome.response.errorText;
    } else {
      EXPECT_EQ(outcome.response.errorText, "");
    }
  }
}

// A server that never stops sending, or sends more than a request takes, ends in a failure with
// the memory of the cap at most.
TEST_F(NetHttpClientTest, ReplyBodiesAreCappedAndALongerOneFailsTheRequest) {
  constexpr size_t kCap = HttpRequest::kDefaultMaxBodyBytes;
  const struct {
    const char* name;
    std::string target;
    size_t maxBodyBytes;
    bool succeeded;
    size_t bodySize;
  } cases[] = {
      {"exactly the cap", "/size/" + std::to_string(kCap), kCap, true, kCap},
      {"one byte past the cap", "/size/" + std::to_string(kCap + 1), kCap, false, 0},
      {"a body that never ends", "/endless", kCap, false, 0},
      {"a declared length past the cap", "/declares-too-much", kCap, false, 0},
      {"a request that takes more", "/size/" + std::to_string(3 * kCap), 4 * kCap, true, 3 * kCap},
      {"a request that takes less", "/size/100", 10, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    HttpRequest req = requestInto(server.url(c.target), c.name, outcome);
    req.maxBodyBytes = c.maxBodyBytes;
    HttpClient::getInstance().send(std::move(req));
    ASSERT_TRUE(runMainQueueUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.response.succeeded, c.succeeded) << outcome.response.errorText;
    EXPECT_EQ(outcome.response.body.size(), c.bodySize);
    if (!c.succeeded) {
      EXPECT_EQ(outcome.response.errorText, engine::http::tooLargeError(c.maxBodyBytes));
    }
  }
}

TEST_F(NetHttpClientTest, FollowsAFewRedirectsAndNoMore) {
  const struct {
    const char* target;
    bool succeeded;
    const char* body;
    const char* errorHas;
  } cases[] = {
      {"/hop/3", true, "arrived", ""},
      {"/hop/4", false, "", "more than 3 redirects"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Outcome outcome;
    HttpClient::getInstance().send(requestInto(server.url(c.target), c.target, outcome));
    ASSERT_TRUE(runMainQueueUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.response.succeeded, c.succeeded);
    EXPECT_EQ(outcome.response.body, c.body);
    EXPECT_NE(outcome.response.errorText.find(c.errorHas), std::string::npos) << outcome.response.errorText;
  }
}

// The query of a service address may hold an invite code: a failure's log line shows none of it.
TEST_F(NetHttpClientTest, AFailureIsLoggedWithoutTheQueryOrTheUser) {
  const std::string url = "http://player:secret@127.0.0.1:" + std::to_string(closedLoopbackPort()) +
                          "/coupon.php?action=use_coupon&code=FRND2024#top";
  testsupport::LogCapture log(engine::LogLevel::Error);
  Outcome outcome;
  HttpClient::getInstance().send(requestInto(url, "coupon_use", outcome));
  ASSERT_TRUE(runMainQueueUntil([&] { return outcome.calls > 0; }));
  ASSERT_TRUE(log.mentions("/coupon.php")) << log.all();
  for (const char* hidden : {"FRND2024", "action=", "secret", "player", "#top"}) {
    EXPECT_FALSE(log.mentions(hidden)) << hidden << " in " << log.all();
  }
  EXPECT_EQ(outcome.response.url, url) << "the handler still gets the address it asked for";
}

TEST(NetHttpPolicy, RedirectsStayOnTheWebAndNeverLeaveHttps) {
  const struct {
    const char* from;
    const char* to;
    bool allowed;
  } cases[] = {
      {"http://a.example/x", "http://b.example/y", true},
      {"http://a.example/x", "https://a.example/x", true},
      {"https://a.example/x", "https://b.example/y", true},
      {"HTTPS://a.example/x", "HTTPS://a.example/y", true},
      {"https://a.example/x", "http://a.example/x", false},
      {"https://a.example/x", "HTTP://a.example/x", false},
      {"http://a.example/x", "file:///etc/passwd", false},
      {"http://a.example/x", "ftp://a.example/", false},
      {"http://a.example/x", "/relative", false},
      {"http://a.example/x", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::http::mayRedirect(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(engine::http::redirectRefusal("https://a/", "http://a/"), "redirect from https to http refused");
}

TEST(NetHttpPolicy, LoggedAddressesKeepSchemeHostAndPathOnly) {
  const struct {
    std::string url, shown;
  } cases[] = {
      {"http://svc.example/coupon.php?action=use_coupon&code=FRND2024", "http://svc.example/coupon.php"},
      {"https://user:pw@svc.example:8443/a/b.php#frag", "https://svc.example:8443/a/b.php"},
      {"http://svc.example?code=X", "http://svc.example"},
      {"http://svc.example/p@th?q=1", "http://svc.example/p@th"},
      {"HTTP://Svc.Example/", "http://Svc.Example/"},
      {"not a url?code=X", "(not an address)"},
      {"", "(not an address)"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::http::loggableUrl(c.url), c.shown) << c.url;
}

TEST_F(NetHttpClientTest, UnusableUrlsFailThroughTheQueueWithoutTouchingTheNetwork) {
  const char* const urls[] = {"", "file:///etc/hostname", "ftp://127.0.0.1/", "not a url"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    Outcome outcome;
    HttpClient::getInstance().send(requestInto(url, "bad", outcome));
    EXPECT_EQ(outcome.calls, 0) << "completions never run inside send()";
    ASSERT_TRUE(runMainQueueUntil([&] { return outcome.calls > 0; }));
    EXPECT_FALSE(outcome.response.succeeded);
    EXPECT_EQ(outcome.response.responseCode, 0);
    EXPECT_FALSE(outcome.response.errorText.empty());
    EXPECT_EQ(outcome.response.body, "");
  }
}

// Counts its own deletion, the way a popup waiting for a reply would vanish.
class LifeProbe : public engine::Ref {
 public:
  explicit LifeProbe(bool& deleted) : m_deleted(deleted) {}
  ~LifeProbe() override { m_deleted = true; }

 private:
  bool& m_deleted;
};

TEST_F(NetHttpClientTest, TargetStaysAliveUntilItsCompletionHasRun) {
  bool deleted = false;
  engine::WeakPtr<LifeProbe> weak;
  bool aliveInCompletion = false;
  bool done = false;
  {
    auto probe = engine::makeRef<LifeProbe>(deleted);
    weak = probe.get();
    HttpRequest req;
    req.url = server.url("/hello");
    req.target = probe;
    req.onComplete = [&](const HttpResponse&) {
      aliveInCompletion = !weak.expired();
      done = true;
    };
    HttpClient::getInstance().send(std::move(req));
  }
  EXPECT_FALSE(deleted) << "the request holds the only reference now";
  ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
  EXPECT_TRUE(aliveInCompletion);
  EXPECT_TRUE(deleted);
}

TEST_F(NetHttpClientTest, ManyRequestsAtOnceEachGetTheirOwnReply) {
  constexpr int kCount = 12;
  std::vector<Outcome> outcomes(kCount);
  for (int i = 0; i < kCount; ++i) {
    const std::string target = "/echo/" + std::to_string(i);
    HttpClient::getInstance().send(requestInto(server.url(target), target, outcomes[i]));
  }
  ASSERT_TRUE(runMainQueueUntil([&] {
    for (const Outcome& o : outcomes) if (o.calls == 0) return false;
    return true;
  }));
  for (const Outcome& o : outcomes) {
    EXPECT_EQ(o.calls, 1);
    EXPECT_TRUE(o.response.succeeded);
    EXPECT_EQ(o.response.body, o.response.tag);
  }
  EXPECT_EQ(HttpClient::getInstance().pendingCount(), 0u);
}

// Waiting for "nothing pending" and then running the queue once must see every reply: a
// transfer is counted down only together with posting its completion.
TEST_F(NetHttpClientTest, NothingPendingMeansEveryCompletionIsQueued) {
  for (int round = 0; round < 200; ++round) {
    Outcome outcome;
    HttpClient::getInstance().send(requestInto(server.url("/hello"), "round", outcome));
    while (HttpClient::getInstance().pendingCount() > 0) std::this_thread::yield();
    MainThreadQueue::getInstance().runPending();
    ASSERT_EQ(outcome.calls, 1) << "round " << round;
  }
}

TEST_F(NetHttpClientTest, EncodedQueryValueArrivesAsSent) {
  Outcome outcome;
  const std::string url = server.url("/coupon.php?action=use_coupon&code=" +
                                     HttpClient::urlEncode("Ab c&d=1") + "&app=x.y");
  HttpClient::getInstance().send(requestInto(url, "coupon", outcome));
  ASSERT_TRUE(runMainQueueUntil([&] { return outcome.calls > 0; }));
  EXPECT_EQ(outcome.response.body, "/coupon.php?action=use_coupon&code=Ab%20c%26d%3D1&app=x.y");
}

TEST_F(NetHttpClientTest, ShutdownCancelsRunningAndQueuedRequestsAndRefusesNewOnes) {
  HttpClient client(1);
  Outcome running, queued, late;
  client.send(requestInto(server.url("/stall"), "running", running));
  client.send(requestInto(server.url("/hello"), "queued", queued));
  // Wait until the single worker has the stalled request on the wire.
  for (int i = 0; i < 2000 && server.targets().empty(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_FALSE(server.targets().empty());

  client.shutdown();
  EXPECT_EQ(client.pendingCount(), 0u);
  client.send(requestInto(server.url("/hello"), "late", late));
  ASSERT_TRUE(runMainQueueUntil([&] { return running.calls && queued.calls && late.calls; }));

  for (const Outcome* o : {&running, &queued, &late}) {
    SCOPED_TRACE(o->response.tag);
    EXPECT_EQ(o->calls, 1);
    EXPECT_FALSE(o->response.succeeded);
    EXPECT_NE(o->response.errorText.find("cancelled"), std::string::npos) << o->response.errorText;
  }
  EXPECT_EQ(server.targets().size(), 1u) << "the queued request never went out";
}

TEST(NetHttpUrlEncode, KeepsUnreservedAndEscapesEveryOtherByte) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"a+b&c=d/e?f#g", "a%2Bb%26c%3Dd%2Fe%3Ff%23g"},
      {"100%", "100%25"},
      {"\xE7\xA0\x81", "%E7%A0%81"},
      {std::string("a\0b", 3), "a%00b"},
      {"\n\"'<>", "%0A%22%27%3C%3E"},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpClient::urlEncode(c.in), c.out) << c.in;
}

// An HTTPS server on loopback with a freshly made self-signed certificate (openssl s_server).
class SelfSignedTlsServer {
 public:
  SelfSignedTlsServer() {
    char pattern[] = "/tmp/lumora-tls-XXXXXX";
    if (!mkdtemp(pattern)) return;
    m_dir = pattern;
    const std::string makeCert = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                                 " -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + m_dir +
                                 "/key.pem -out " + m_dir + "/cert.pem >/dev/null 2>&1";
    if (std::system(makeCert.c_str()) != 0) return;
    start();
  }
  ~SelfSignedTlsServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_out) fclose(m_out);
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
  }
  int port() const { return m_port; }

 private:
  void start() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string cert = m_dir + "/cert.pem", key = m_dir + "/key.pem";
    const char* argv[] = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-www", "-cert",
                          cert.c_str(), "-key", key.c_str(), nullptr};
    const int rc = posix_spawnp(&m_pid, "openssl", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
      m_pid = -1;
      close(pipeFds[0]);
      return;
    }
    m_out = fdopen(pipeFds[0], "r");
    char line[256];
    while (m_out && fgets(line, sizeof line, m_out)) {
      if (std::sscanf(line, "ACCEPT 127.0.0.1:%d", &m_port) == 1) return;
    }
  }

  std::string m_dir;
  pid_t m_pid = -1;
  FILE* m_out = nullptr;
  int m_port = 0;
};

TEST_F(NetHttpClientTest, RefusesAServerWhoseCertificateNobodyVouchesFor) {
  SelfSignedTlsServer tls;
  if (tls.port() == 0) GTEST_SKIP() << "openssl could not start a TLS server here";
  Outcome outcome;
  HttpClient::getInstance().send(
      requestInto("https://127.0.0.1:" + std::to_string(tls.port()) + "/", "tls", outcome));
  ASSERT_TRUE(runMainQueueUntil([&] { return outcome.calls > 0; }));
  EXPECT_FALSE(outcome.response.succeeded);
  EXPECT_EQ(outcome.response.responseCode, 0);
  EXPECT_NE(outcome.response.errorText.find("certificate"), std::string::npos)
      << outcome.response.errorText;
}

}  // namespace
