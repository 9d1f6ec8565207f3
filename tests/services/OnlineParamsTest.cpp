// OnlineParams: values by key from the kept file, refreshed over HTTP, bad replies keeping what was there.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <ostream>
#include <thread>

#include "engine/HttpClient.h"
#include "engine/MainThreadQueue.h"
#include "support/LoopbackHttpServer.h"
#include "progress/ProgressTestSupport.h"
#include "services/Analytics.h"
#include "services/AppConfig.h"
#include "services/OnlineParams.h"

namespace {

using nettest::LoopbackHttpServer;
using nettest::LoopbackReply;

// A loopback server plays the remote side, an HttpClient fetches from it, and the reply is handled
// as main-thread work that the test must run itself. A typical test writes a kept file, starts a
// refresh, waits in waitForReplies() and then reads values through the static OnlineParams calls.
// Since that state is static, the fixture drops it with reload() on both sides of a test. Calling
// reload() inside a test plays a restart and shows what reached the file.
LoopbackReply reply(int status, const std::string& body) {
  LoopbackReply out;
  out.status = status;
  out.body = body;
  return out;
}

class OnlineParamsTest : public progress_test::ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    OnlineParams::reload();
  }
  void TearDown() override {
    // The client stops first, then the work it had already queued is run, and only then are the
    // values dropped. In another order a late reply could put values back for the next test.
    client.shutdown();
    engine::MainThreadQueue::getInstance().runPending();
    OnlineParams::reload();
    ProgressFixture::TearDown();
  }

  // Runs main-thread work until every refresh has been handled (or 5 s pass).
  static bool waitForReplies() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Replies are handled inside runPending(), so sleeping alone would never bring the count down.
    // The count is checked again after the loop, which makes a timeout return false.
    while (OnlineParams::pendingRequests() > 0 && std::chrono::steady_clock::now() < deadline) {
      engine::MainThreadQueue::getInstance().runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return OnlineParams::pendingRequests() == 0;
  }

  // The temporary stream closes at the end of the statement, so the text is on file before the
  // next read. SetUp() has already called reload() by then, so call this before the test's first
  // read.
  void writeKept(const std::string& json) { std::ofstream(OnlineParams::filePath()) << json; }

  engine::HttpClient client{1};
};

TEST_F(OnlineParamsTest, WithoutAFileEveryKeyReadsEmpty) {
  EXPECT_EQ(OnlineParams::getConfigParams("showRate"), "");
  EXPECT_EQ(OnlineParams::getInt("showRate"), 0);
  EXPECT_FALSE(OnlineParams::isOn("noLife"));
}

TEST_F(OnlineParamsTest, WithoutAnAddressNothingIsFetchedAndTheKeptFileIsRead) {
  writeKept(R"({"showRate": "20", "hideUpMode": "1"})");
  // An empty address returns false, yet values from the kept file stay readable.
  EXPECT_FALSE(OnlineParams::updateOnlineConfig(client, ""));
  EXPECT_EQ(OnlineParams::getInt("showRate"), 20);
  EXPECT_TRUE(OnlineParams::isOn("hideUpMode"));
}

TEST_F(OnlineParamsTest, ARefreshReplacesTheValuesAndKeepsThemForTheNextRun) {
  writeKept(R"({"showRate": "5", "old": "x"})");
  LoopbackHttpServer server([](const std::string&) {
    return reply(200, R"({"showRate": "20", "noLife": "1", "ad_cp_freq": "3", "name": "星"})");
  });
  // Reading 5 first loads the kept values, so the refresh has to replace values in memory and not
  // just the file.
  EXPECT_EQ(OnlineParams::getInt("showRate"), 5);
  ASSERT_TRUE(OnlineParams::updateOnlineConfig(client, server.url("/params.json")));
  ASSERT_TRUE(waitForReplies());
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/params.json"});
  EXPECT_EQ(OnlineParams::getInt("showRate"), 20);
  EXPECT_TRUE(OnlineParams::isOn("noLife"));
  EXPECT_EQ(OnlineParams::getInt("ad_cp_freq"), 3);
  EXPECT_EQ(OnlineParams::getConfigParams("old"), "");  // the reply is the whole set

  OnlineParams::reload();  // the next run reads the file
  EXPECT_EQ(OnlineParams::getConfigParams("name"), "星");
  EXPECT_EQ(OnlineParams::getInt("showRate"), 20);
  // The four keys of the reply are all that is stored; "old" is gone from the file too.
  EXPECT_EQ(OnlineParams::values().size(), 4u);
}

// One unusable reply, with a piece of the error text that it must cause.
struct BadReplyCase {
  const char* name;
  int status;
  std::string body;
  const char* logged;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const BadReplyCase& c, std::ostream* os) { *os << c.name; }

class OnlineParamsBadReply : public OnlineParamsTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(OnlineParamsBadReply, KeepsTheValuesThatWereThere) {
  const BadReplyCase& c = GetParam();
  writeKept(R"({"showRate": "25"})");
  LoopbackHttpServer server([&c](const std::string&) { return reply(c.status, c.body); });
  progress_test::LogCapture errors(engine::LogLevel::Error);
  // True only says that the request was started; the bad reply shows up later, when it is handled.
  ASSERT_TRUE(OnlineParams::updateOnlineConfig(client, server.url("/params.json")));
  ASSERT_TRUE(waitForReplies());
  EXPECT_EQ(OnlineParams::getInt("showRate"), 25);
  EXPECT_TRUE(errors.mentions(c.logged)) << errors.all();
  OnlineParams::reload();
  EXPECT_EQ(OnlineParams::getInt("showRate"), 25);  // the file was not touched
}

// The ServerError body is valid and would set showRate to 1, so the kept 25 proves that the status
// alone refuses it. The other three arrive with status 200 and fail on their content: one does not
// parse, two parse to something other than an object.
INSTANTIATE_TEST_SUITE_P(Online, OnlineParamsBadReply,
                         ::testing::Values(BadReplyCase{"ServerError", 500, R"({"showRate": "1"})", "refresh failed"},
                                           BadReplyCase{"NotJson", 200, "<html>busy</html>", "not JSON"},
                                           BadReplyCase{"AnArray", 200, R"(["showRate", "1"])", "not a JSON object"},
                                           BadReplyCase{"AString", 200, R"("showRate")", "the reply is refused"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineParamsTest, AValueThatIsNotAStringIsSkippedAndTheRestTaken) {
  LoopbackHttpServer server(
      [](const std::string&) { return reply(200, R"({"showCode": "1", "showRate": 30, "norate": null})"); });
  progress_test::LogCapture problems(engine::LogLevel::Warn);
  ASSERT_TRUE(OnlineParams::updateOnlineConfig(client, server.url("/p")));
  ASSERT_TRUE(waitForReplies());
  EXPECT_TRUE(OnlineParams::isOn("showCode"));
  // The number 30 is not turned into "30"; the key reads as if absent. With null skipped as well,
  // one value is left.
  EXPECT_EQ(OnlineParams::getConfigParams("showRate"), "");
  EXPECT_EQ(OnlineParams::values().size(), 1u);
  EXPECT_TRUE(problems.mentions("\"showRate\" is not a string")) << problems.all();
}

TEST_F(OnlineParamsTest, ADamagedKeptFileReadsAsEmpty) {
  // The text breaks off inside a string, so it cannot be parsed, and the error must name the file.
  writeKept("{\"showRate\": \"2");
  progress_test::LogCapture errors(engine::LogLevel::Error);
  EXPECT_EQ(OnlineParams::getConfigParams("showRate"), "");
  EXPECT_TRUE(errors.mentions(OnlineParams::kFileName)) << errors.all();
}

struct IntCase {
  const char* text;
  int value;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class OnlineParamsInt : public OnlineParamsTest, public ::testing::WithParamInterface<IntCase> {};

// The text is pasted into the JSON without escaping, so a case must not hold a quote or a
// backslash.
TEST_P(OnlineParamsInt, ReadsLeadingDecimalDigits) {
  writeKept(std::string(R"({"n": ")") + GetParam().text + "\"}");
  EXPECT_EQ(OnlineParams::getInt("n"), GetParam().value);
}

// Reading stops at the first character that is not a digit: "12abc" gives 12, while " 7" and "-5"
// give 0 because they do not start with one. 99999999999 does not fit an int and is held at
// INT_MAX. The "v" prefix keeps the test name from being empty for the empty text.
INSTANTIATE_TEST_SUITE_P(Online, OnlineParamsInt,
                         ::testing::Values(IntCase{"", 0}, IntCase{"0", 0}, IntCase{"19", 19}, IntCase{"20", 20},
                                           IntCase{"12abc", 12}, IntCase{"abc", 0}, IntCase{" 7", 0},
                                           IntCase{"-5", 0}, IntCase{"99999999999", INT_MAX}),
                         [](const auto& info) { return progress_test::testName(std::string("v") + info.param.text); });

TEST_F(OnlineParamsTest, StartUpRefreshesFromTheConfiguredAddress) {
  LoopbackHttpServer server([](const std::string&) { return reply(200, R"({"showMyCode": "1"})"); });
  AppConfig& config = AppConfig::getInstance();
  const std::string saved = config.onlineParamsUrl();
  auto previous = Analytics::setBackend(nullptr);
  config.set(AppConfig::kOnlineParamsUrl, server.url("/online"));
  Analytics::Plugin::updateOnlineConfig();
  const bool replied = waitForReplies();
  // The address and the backend are put back before the assertion, because a failed ASSERT_TRUE
  // leaves the test at once and would pass the changed settings on to later tests.
  config.set(AppConfig::kOnlineParamsUrl, saved);
  Analytics::setBackend(std::move(previous));
  ASSERT_TRUE(replied);
  EXPECT_TRUE(OnlineParams::isOn("showMyCode"));
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/online"});
}

}  // namespace
