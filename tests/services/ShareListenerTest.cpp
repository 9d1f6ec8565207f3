// Share listeners: only live ones hear a finished share, in the order they joined.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "services/BridgeTestSupport.h"
#include "services/HostBridge.h"
#include "services/ShareCallback.h"

namespace {

using bridge_test::BridgeFixture;

// Each listener joins the global g_ShareCallbacks list when constructed and leaves it when
// destroyed, and writes what it hears to a log shared by the test. Comparing that log with an
// expected list checks who was called, in what order and with which values. An optional hook lets
// a listener change the list in the middle of a round.
struct Heard {
  int id;
  int err;
  std::string des;
  bool operator==(const Heard&) const = default;
};

class Listener : public ShareCallback {
 public:
  Listener(int id, std::vector<Heard>& log) : m_id(id), m_log(log) {}
  void onUmShared(int err, const char* des) override {
    // The entry is written before the hook runs, since the hook may destroy this listener; no
    // member may be used after it.
    m_log.push_back({m_id, err, des});
    if (then) then();
  }
  std::function<void()> then;

 private:
  int m_id;
  std::vector<Heard>& m_log;
};

class ShareListeners : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // The list is global, so a listener left by another test would distort the counts here.
    ASSERT_TRUE(g_ShareCallbacks.empty());
  }
  std::vector<Heard> heard;
};

TEST_F(ShareListeners, WithNoListenerAReportDoesNothing) {
  EXPECT_EQ(HostBridge::shareCompleted(1, 200, "ok"), HostBridge::CallResult::Done);
  EXPECT_TRUE(heard.empty());
}

TEST_F(ShareListeners, LiveListenersHearInJoinOrderAndTheDestroyedOneLeaves) {
  auto first = std::make_unique<Listener>(1, heard);
  auto second = std::make_unique<Listener>(2, heard);
  auto third = std::make_unique<Listener>(3, heard);
  second.reset();
  EXPECT_EQ(g_ShareCallbacks.size(), 2u);
  HostBridge::shareCompleted(1, 200, "shared");
  HostBridge::shareCompleted(1, 503, "cancelled");
  EXPECT_EQ(heard, (std::vector<Heard>{{1, 200, "shared"}, {3, 200, "shared"}, {1, 503, "cancelled"},
                                       {3, 503, "cancelled"}}));
  first.reset();
  third.reset();
  EXPECT_TRUE(g_ShareCallbacks.empty());
}

TEST_F(ShareListeners, AListenerFreedByAnEarlierAnswerIsNotCalled) {
  auto closer = std::make_unique<Listener>(1, heard);
  auto closed = std::make_unique<Listener>(2, heard);
  // Listener 2 is freed while listener 1 is being called, so the round must notice that before
  // reaching it.
  closer->then = [&] { closed.reset(); };
  HostBridge::shareCompleted(1, 200, "");
  EXPECT_EQ(heard, (std::vector<Heard>{{1, 200, ""}}));
  EXPECT_EQ(g_ShareCallbacks.size(), 1u);
}

TEST_F(ShareListeners, AListenerThatJoinsDuringARoundWaitsForTheNext) {
  auto opener = std::make_unique<Listener>(1, heard);
  std::unique_ptr<Listener> late;
  opener->then = [&] {
    // The guard creates listener 2 only in round "a"; it first hears "b", after listener 1.
    if (!late) late = std::make_unique<Listener>(2, heard);
  };
  HostBridge::shareCompleted(1, 200, "a");
  HostBridge::shareCompleted(1, 200, "b");
  EXPECT_EQ(heard, (std::vector<Heard>{{1, 200, "a"}, {1, 200, "b"}, {2, 200, "b"}}));
}

TEST_F(ShareListeners, AListenerThatFreesItselfIsNotCalledAgain) {
  auto self = std::make_unique<Listener>(1, heard);
  auto after = std::make_unique<Listener>(2, heard);
  // Listener 1 leaves mid-round, and listener 2 must still hear "x" rather than be skipped.
  self->then = [&] { self.reset(); };
  HostBridge::shareCompleted(1, 200, "x");
  HostBridge::shareCompleted(1, 200, "y");
  EXPECT_EQ(heard, (std::vector<Heard>{{1, 200, "x"}, {2, 200, "x"}, {2, 200, "y"}}));
}

TEST_F(ShareListeners, AddingTwiceListsOnce) {
  Listener only(1, heard);
  // The constructor has already added it, so this is the duplicate.
  g_ShareCallbacks.add(&only);
  HostBridge::shareCompleted(1, 200, "");
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
