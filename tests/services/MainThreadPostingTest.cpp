// Host calls made from another thread reach game state on the main thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "services/BridgeTestSupport.h"
#include "engine/MainThreadQueue.h"
#include "progress/GameData.h"
#include "services/HostBridge.h"
#include "services/ShareCallback.h"

namespace {

using bridge_test::BridgeFixture;
using Result = HostBridge::CallResult;

// The tests call HostBridge from short-lived threads, or with the main-thread mark cleared, and
// then stand in for the game loop by draining the queue by hand. Coins, listeners and levels can
// so be compared before and after a frame. The fixture's opening balance is 50 coins, and the
// later totals build on it.
engine::MainThreadQueue& queue() { return engine::MainThreadQueue::getInstance(); }

class ThreadRecorder : public ShareCallback {
 public:
  void onUmShared(int err, const char*) override {
    threads.push_back(std::this_thread::get_id());
    errs.push_back(err);
  }
  std::vector<std::thread::id> threads;
  std::vector<int> errs;
};

// Joins before returning, so the main thread cannot drain the queue while the call runs: a Posted
// result means the work is still waiting.
template <typename Call>
Result callFromAnotherThread(Call call) {
  Result result = Result::Refused;
  std::thread([&] { result = call(); }).join();
  return result;
}

class MainThreadPosting : public BridgeFixture {};

TEST_F(MainThreadPosting, CallsFromAHostThreadWaitForTheNextFrame) {
  ThreadRecorder listener;
  EXPECT_EQ(callFromAnotherThread([] { return HostBridge::awardApkCoins("com.example.puzzle", 30); }), Result::Posted);
  EXPECT_EQ(callFromAnotherThread([] { return HostBridge::addCoins(7); }), Result::Posted);
  EXPECT_EQ(callFromAnotherThread([] { return HostBridge::shareCompleted(2, 200, "done"); }), Result::Posted);

  EXPECT_EQ(GameData::getInstance()->getCoinsCount(), 50);
  EXPECT_TRUE(listener.threads.empty());
  // Three accepted calls make three queued jobs; running them gives 50 + 30 + 7 = 87 coins.
  EXPECT_EQ(queue().runPending(), 3u);

  EXPECT_EQ(GameData::getInstance()->getCoinsCount(), 87);
  ASSERT_EQ(listener.threads.size(), 1u);
  EXPECT_EQ(listener.threads[0], std::this_thread::get_id());
}

TEST_F(MainThreadPosting, PostedRewardIsStillPaidOncePerKey) {
  for (int i = 0; i < 3; ++i) {
    callFromAnotherThread([] { return HostBridge::awardApkCoins("com.example.puzzle", 30); });
  }
  queue().runPending();
  // Three posts with one key pay once: 50 + 30 = 80, not 140.
  EXPECT_EQ(GameData::getInstance()->getCoinsCount(), 80);
}

TEST_F(MainThreadPosting, BadInputIsRefusedAtOnceOnAnyThread) {
  EXPECT_EQ(callFromAnotherThread([] { return HostBridge::awardApkCoins("", 30); }), Result::Refused);
  EXPECT_EQ(callFromAnotherThread([] { return HostBridge::addCoins(-4); }), Result::Refused);
  EXPECT_EQ(queue().pendingCount(), 0u);
}

TEST_F(MainThreadPosting, BeforeTheGameRunsEveryCallIsPosted) {
  // With no thread marked as main, even this thread's own call is queued.
  HostBridge::clearMainThread();
  EXPECT_EQ(HostBridge::addCoins(5), Result::Posted);
  HostBridge::markMainThread();
  queue().runPending();
  EXPECT_EQ(GameData::getInstance()->getCoinsCount(), 55);
}

TEST_F(MainThreadPosting, HighestLevelIsReadByTheMainThreadForAHostThread) {
  GameData::getInstance()->setMaxLevel(17);
  // Zero means "no answer yet" in the loop below, so the level under test must not be 0.
  std::atomic<int> answer{0};
  std::thread host([&] { answer = HostBridge::maxLevel(); });
  // The main thread keeps running frames until the host thread has its answer.
  while (answer == 0) {
    queue().runPending();
    std::this_thread::yield();
  }
  host.join();
  EXPECT_EQ(answer, 17);
}

TEST_F(MainThreadPosting, HighestLevelFallsBackToTheLastReadWhenTheGameIsStalled) {
  GameData::getInstance()->setMaxLevel(9);
  // This read on the main thread is what the fallback later returns. Level 10 is set but not read,
  // and the join below blocks the drain, so the host thread gets 9.
  EXPECT_EQ(HostBridge::maxLevel(), 9);
  GameData::getInstance()->setMaxLevel(10);
  int answer = 0;
  std::thread([&] { answer = HostBridge::maxLevel(); }).join();
  EXPECT_EQ(answer, 9);
  queue().runPending();  // the late read is harmless
}

}  // namespace
