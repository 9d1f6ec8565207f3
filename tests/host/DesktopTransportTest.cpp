// The desktop host's answers: shares saved under the data dir and reported, reminders recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/BridgeTestSupport.h"
#include "DesktopHostTransport.h"
#include "engine/MainThreadQueue.h"
#include "progress/WallClock.h"
#include "services/HostBridge.h"
#include "services/ShareCallback.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using bridge_test::BridgeFixture;
using bridge_test::ProblemLog;

using testsupport::readFile;

class ShareRecorder : public ShareCallback {
 public:
  // The text is copied into a std::string, so the recorded answer does not depend on the caller's
  // buffer after the call.
  void onUmShared(int err, const char* des) override { answers.push_back({err, des}); }
  std::vector<std::pair<int, std::string>> answers;
};

class DesktopHost : public BridgeFixture {
 protected:
  // The raw pointer is taken before the transport is moved into HostBridge, which owns it from
  // then on. The transport it replaces is kept, so that TearDown can put it back.
  void SetUp() override {
    BridgeFixture::SetUp();
    auto transport = std::make_unique<host::DesktopHostTransport>(dir / "data");
    desktop = transport.get();
    previous = HostBridge::setTransport(std::move(transport));
  }
  // Once the earlier transport is back, desktop must no longer be used. The clock is released too,
  // so that a time set by one test does not reach the next.
  void TearDown() override {
    HostBridge::setTransport(std::move(previous));
    WallClock::clearNow();
    BridgeFixture::TearDown();
  }
  void share(const std::string& content, const std::string& imagePath) {
    // A true result means the message was taken, not that the share worked: a share with a missing
    // image passes this check as well and reports its failure later.
    ASSERT_TRUE(HostBridge::sendMessage(
        "startShare", HostParams{{"to_be_called", "onShared"}, {"content", content}, {"imagePath", imagePath}}));
  }
  // A folder that does not exist counts as empty, since a directory_iterator on it would throw.
  // Only direct entries are counted, not those in subfolders.
  size_t filesUnder(const std::string& folder) const {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return 0;
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
  }

  host::DesktopHostTransport* desktop = nullptr;
  std::unique_ptr<HostTransport> previous;
  ShareRecorder listener;
};

TEST_F(DesktopHost, ShareSavesTextAndImageThenReportsSuccessOnTheNextFrame) {
  const std::string image = dir / "shot.jpg";
  files_test::writeFile(image, "JPEG bytes");
  share("I cleared level 12 \xE2\x9C\x93", image);
  EXPECT_TRUE(listener.answers.empty()) << "answered inside the call that asked";

  // The answer waits in the main thread queue, so nothing reaches the listener until the queue is
  // run. Text and image share one stem, and the success answer carries the path of the text file.
  engine::MainThreadQueue::getInstance().runPending();
  const std::string stem = desktop->sharesDir() + "share-1";
  ASSERT_EQ(listener.answers.size(), 1u);
  EXPECT_EQ(listener.answers[0].first, HostBridge::kShareSucceeded);
  EXPECT_EQ(listener.answers[0].second, stem + ".txt");
  EXPECT_EQ(readFile(stem + ".txt"), "I cleared level 12 \xE2\x9C\x93");
  EXPECT_EQ(readFile(stem + ".jpg"), "JPEG bytes");
}

// Both shares are sent before the queue runs, so the second must get its own number while the
// first is still unanswered. An empty image path leaves a share of text alone.
TEST_F(DesktopHost, LaterSharesNeverOverwriteEarlierOnes) {
  share("first", "");
  share("second", "");
  engine::MainThreadQueue::getInstance().runPending();
  EXPECT_EQ(readFile(desktop->sharesDir() + "share-1.txt"), "first");
  EXPECT_EQ(readFile(desktop->sharesDir() + "share-2.txt"), "second");
  EXPECT_EQ(listener.answers.size(), 2u);
}

// A failed share leaves nothing behind: the text is not saved either, although only the image was
// at fault.
TEST_F(DesktopHost, AShareWhoseImageIsMissingIsReportedAsFailed) {
  ProblemLog log;
  share("text", dir / "no-such.jpg");
  engine::MainThreadQueue::getInstance().runPending();
  ASSERT_EQ(listener.answers.size(), 1u);
  EXPECT_EQ(listener.answers[0].first, host::DesktopHostTransport::kShareFailed);
  EXPECT_EQ(filesUnder(desktop->sharesDir()), 0u);
  EXPECT_TRUE(log.mentions("not found"));
}

// The due time is the clock at the moment of the message plus the delay: 1,800,000,000 + 4,500 at
// first, then, 60 seconds later, 1,800,000,060 + 1,500 = 1,800,001,560.
TEST_F(DesktopHost, AlarmRecordsTheSecondTheReminderFallsDue) {
  WallClock::setNow(1'800'000'000);
  ASSERT_TRUE(HostBridge::sendMessage("startAlarm", HostParams{{"delaySeconds", "4500"}}));
  EXPECT_EQ(desktop->alarmDueAt(), 1'800'004'500);
  WallClock::advance(60);
  ASSERT_TRUE(HostBridge::sendMessage("startAlarm", HostParams{{"delaySeconds", "1500"}}));
  EXPECT_EQ(desktop->alarmDueAt(), 1'800'001'560) << "a new reminder replaces the old one";
}

class BadDelay : public DesktopHost, public ::testing::WithParamInterface<const char*> {};

// The message still counts as handled; the refusal shows only in the log and in the empty due
// time.
TEST_P(BadDelay, RecordsNoReminder) {
  ProblemLog log;
  ASSERT_TRUE(HostBridge::sendMessage("startAlarm", HostParams{{"delaySeconds", GetParam()}}));
  EXPECT_FALSE(desktop->alarmDueAt());
  EXPECT_TRUE(log.mentions("no reminder recorded"));
}

// The rows are no digits at all, a negative number, trailing text, an exponent, and a plain number
// that is far too large, over 3,000 years in seconds. Tests are named by index because gtest does
// not accept such strings as names.
INSTANTIATE_TEST_SUITE_P(Delays, BadDelay, ::testing::Values("", "-1500", "15s", "1e3", "99999999999"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return "row" + std::to_string(info.index);
                         });

TEST_F(DesktopHost, AlarmWithoutADictionaryRecordsNothing) {
  ASSERT_TRUE(HostBridge::sendMessage("startAlarm"));
  EXPECT_FALSE(desktop->alarmDueAt());
}

TEST_F(DesktopHost, RatingFeedbackExchangeAndAdsAreLoggedAndLeaveNoTrace) {
  std::vector<std::string> lines;
  // The sink writes into a local vector, so it is taken off again before that vector goes out of
  // scope.
  engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
  HostBridge::sendMessage("startRate", HostParams{{"to_be_called", "onRated"}});
  HostBridge::sendMessage("startFeedback");
  HostBridge::sendMessage("startExchangeAd");
  HostBridge::sendMessage("startAd", HostParams{{"true", "show"}});
  HostBridge::sendMessage("showScreenAd");
  engine::setLogSink(nullptr);
  // Run so that an answer queued by one of these messages would have reached the listener before
  // the checks below.
  engine::MainThreadQueue::getInstance().runPending();

  for (const char* name : {"startRate", "startFeedback", "startExchangeAd"}) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(std::string("desktop host: ") + name) != std::string::npos;
    })) << name;
  }
  EXPECT_EQ(filesUnder(dir / "data"), 0u);
  EXPECT_TRUE(listener.answers.empty());
}

}  // namespace
