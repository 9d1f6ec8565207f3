// Once-only rewards on a disk with room for exactly one more commit: each reward's coins and the flag
// that says it was paid are that one commit, so the file holds both; and a reward pays once.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "coins/CheckinLayer.h"
#include "coins/CoinServiceFixture.h"
#include "coins/EditBoxDialog.h"
#include "engine/SettingsStore.h"
#include "support/FilesTestSupport.h"
#include "popups/GameWinLayer.h"
#include "services/HostBridge.h"

using engine::RefPtr;

namespace coinstest {
namespace {

constexpr int kStartCoins = 100;
// 2025-03-05 12:00:00 UTC, day stamp 1250205 in UTC.
constexpr int64_t kServiceTime = 1741176000;

class RewardCommits;

struct RewardCase {
  const char* name;
  int coins;
  // The stored record that says the reward was paid, and the value it then holds.
  const char* flagKey;
  int flagValue;
  // Pays the reward through the game's own path.
  std::function<void(RewardCommits&)> pay;
};
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardCommits : public CoinServiceFixture, public testing::WithParamInterface<RewardCase> {
 protected:
  void SetUp() override {
    CoinServiceFixture::SetUp();
    HostBridge::markMainThread();
    CheckinLayer::setReplyTimeout(2000ms);
    EditBoxDialog::setReplyTimeout(2000ms);
    setOnline(R"({"showRateInfo":"1"})");
    // The time service tells the time; the coupon service accepts every code for 40 coins.
    replyFor = [](const std::string& target) {
      const bool coupon = target.starts_with("/coupon.php");
      return nettest::LoopbackReply{200, coupon ? "40" : std::to_string(kServiceTime), 0ms, ""};
    };
    data()->setMaxLevel(8);
    data()->setCurrentLevel(8);
    data()->setCoinsCount(kStartCoins);
  }
  void TearDown() override {
    CoinServiceFixture::TearDown();
    CheckinLayer::setReplyTimeout(0ms);
    EditBoxDialog::setReplyTimeout(0ms);
    HostBridge::clearMainThread();
  }

 public:
  void pressTask(int tag) {
    if (!tasks) {
      tasks = CheckinLayer::getLayer();
      ASSERT_TRUE(tasks);
      screen->addChild(tasks);
    }
    tasks->onButtonClicked(tasks->getButtonByTag(tag), engine::ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([this] { return !tasks->isCheckinPending(); }));
  }
  void shareLevel() { payLevelShareReward(screen.get(), GameWinLayer::kShareReward); }
  void redeem(const std::string& code) {
    RefPtr<EditBoxDialog> dialog = EditBoxDialog::getLayer();
    ASSERT_TRUE(dialog);
    screen->addChild(dialog, 50);
    dialog->getTextField()->setText(code);
    dialog->onButtonClicked(dialog->getButtonByTag(EditBoxDialog::kConfirm), engine::ControlEvent::TouchUpInside);
    drainRequests();
  }

  RefPtr<CheckinLayer> tasks;
  ScopedTimeZone utc{"UTC0"};
};

TEST_P(RewardCommits, CoinsAndTheirFlagLandInOneCommitAndPayOnce) {
  const RewardCase& c = GetParam();
  const std::string file = store().path();
  {
    files_test::ScopedFullDisk disk(file, files_test::ScopedFullDisk::kOneCommit);
    ASSERT_TRUE(disk.applied());
    c.pay(*this);
  }
  EXPECT_EQ(data()->getCoinsCount(), kStartCoins + c.coins);
  engine::SettingsStore onDisk;  // what a kill now would leave
  ASSERT_TRUE(onDisk.open(file));
  EXPECT_EQ(onDisk.getIntegerForKey("coins", 50), kStartCoins + c.coins);
  EXPECT_EQ(onDisk.getIntegerForKey(c.flagKey, 0), c.flagValue);
  EXPECT_FALSE(store().hasUnsavedChanges());

  c.pay(*this);
  EXPECT_EQ(data()->getCoinsCount(), kStartCoins + c.coins) << "a once-only reward paid twice";
}

const std::string kLevelShared = GameData::levelSharedKey(8);
const std::string kRedeemed = EditBoxDialog::redeemedKey("FRND2024");

INSTANTIATE_TEST_SUITE_P(
    Coins, RewardCommits,
    testing::Values(
        RewardCase{"RecommendedApp", 30, "apk:com.example.puzzle", 1,
                   [](RewardCommits&) { HostBridge::awardApkCoins("com.example.puzzle", 30); }},
        RewardCase{"ShareTask", CheckinLayer::kReward, CheckinLayer::kSharedKey, 1,
                   [](RewardCommits& t) { t.pressTask(CheckinLayer::kShare); }},
        RewardCase{"RateTask", CheckinLayer::kReward, CheckinLayer::kRatedKey, 1,
                   [](RewardCommits& t) { t.pressTask(CheckinLayer::kRate); }},
        RewardCase{"DailyCheckIn", CheckinLayer::kReward, CheckinLayer::kCheckinKey, 1250205,
                   [](RewardCommits& t) { t.pressTask(CheckinLayer::kCheckin); }},
        RewardCase{"LevelShare", GameWinLayer::kShareReward, kLevelShared.c_str(), 1,
                   [](RewardCommits& t) { t.shareLevel(); }},
        RewardCase{"CouponCredit", 40, kRedeemed.c_str(), 1, [](RewardCommits& t) { t.redeem("FRND2024"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace coinstest
