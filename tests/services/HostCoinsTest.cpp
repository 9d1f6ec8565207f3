// Coin grants from the host: recommended-app flags kept apart from the game's keys, paid once, sane amounts.
#include <gtest/gtest.h>

#include <climits>

#include "services/BridgeTestSupport.h"
#include "engine/SettingsStore.h"
#include "progress/GameData.h"
#include "services/Analytics.h"
#include "services/RecordingAnalytics.h"
#include "services/HostBridge.h"

namespace {

using bridge_test::BridgeFixture;
using bridge_test::ProblemLog;
using Result = HostBridge::CallResult;

// Drives coin grants through HostBridge::awardApkCoins and addCoins and checks what they leave
// behind: the result code, the balance in GameData, the paid flag in the settings store and the
// reward reported to analytics. BridgeFixture opens a fresh settings file for each test, and the
// expected totals rest on a starting balance of 50 coins. HostCoins also installs a recording
// analytics backend, while the parameterised suites use the plain bridge fixture.
engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
int coins() { return GameData::getInstance()->getCoinsCount(); }

struct Reward {
  int coins;
  std::string reason;
  // Memberwise equality lets EXPECT_EQ compare whole vectors of rewards, which checks their number
  // and order as well as their contents.
  bool operator==(const Reward&) const = default;
};

class HostCoins : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    auto recorder = std::make_unique<RecordingAnalytics>();
    // Taken before the move below, which hands ownership to Analytics. The raw pointer is valid
    // only while the recorder stays installed.
    analytics = recorder.get();
    previousBackend = Analytics::setBackend(std::move(recorder));
  }
  void TearDown() override {
    // setBackend returns the backend it replaces, so the recorder is destroyed here as an unused
    // result. The analytics pointer must not be followed after this line.
    Analytics::setBackend(std::move(previousBackend));
    BridgeFixture::TearDown();
  }
  // The coin income reported to analytics, in order.
  std::vector<Reward> rewards() const {
    std::vector<Reward> out;
    for (const AnalyticsCall& call : analytics->named("onReward")) {
      // The amount is recorded as int64_t, and std::get throws if it is asked for another type, so
      // the read and the recording must agree on it.
      out.push_back({static_cast<int>(std::get<int64_t>(*call.arg("amount"))), std::get<std::string>(*call.arg("reason"))});
    }
    return out;
  }

  RecordingAnalytics* analytics = nullptr;
  std::unique_ptr<AnalyticsBackend> previousBackend;
};

// The balance runs 50 + 30 = 80, stays at 80 for the repeated key, then reaches 100 with the
// second key. Only the two paid grants show up as rewards.
TEST_F(HostCoins, OneKeyPaysOnceTwoKeysPayTwice) {
  EXPECT_EQ(HostBridge::awardApkCoins("com.example.puzzle", 30), Result::Done);
  EXPECT_EQ(HostBridge::awardApkCoins("com.example.puzzle", 30), Result::AlreadyPaid);
  EXPECT_EQ(coins(), 80);
  EXPECT_EQ(HostBridge::awardApkCoins("org.example.cards_2", 20), Result::Done);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(rewards(), (std::vector<Reward>{{30, "下载推荐"}, {20, "下载推荐"}}));
  EXPECT_TRUE(store().getBoolForKey("apk:com.example.puzzle", false));
  // The flag lives under the apk: prefix alone. Writing the raw key too would let a host key
  // overwrite a setting of the game.
  EXPECT_FALSE(store().hasKey("com.example.puzzle"));
}

// A host key that spells one of the game's own keys pays under the prefix and leaves that key alone.
class GameKeyAsApkKey : public BridgeFixture, public ::testing::WithParamInterface<const char*> {};

// Known values are stored first so that a stray write by the grant would show. Two calls pay once,
// 50 + 10 = 60, because the second finds the prefixed flag.
TEST_P(GameKeyAsApkKey, LeavesProgressAndSwitchesAlone) {
  GameData* data = GameData::getInstance();
  data->setMusicOn(true);
  data->setLifeCount(3);
  data->setIsLevelShared(12, false);
  store().setBoolForKey("rated", false);

  EXPECT_EQ(HostBridge::awardApkCoins(GetParam(), 10), Result::Done);
  EXPECT_EQ(HostBridge::awardApkCoins(GetParam(), 10), Result::AlreadyPaid);

  EXPECT_EQ(data->getCoinsCount(), 60);
  EXPECT_EQ(data->getLifeCount(), 3);
  EXPECT_TRUE(data->isMusicOn());
  EXPECT_FALSE(data->isLevelShared(12));
  EXPECT_FALSE(store().getBoolForKey("rated", false));
}

// These keys hold only letters, digits and underscores, so they serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Keys, GameKeyAsApkKey,
                         ::testing::Values("rated", "music", "lvs_12", "coins", "life", "shared", "checkin", "ml"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A true flag under the unprefixed key is enough to block payment: the balance stays at 50 and no
// reward is reported.
TEST_F(HostCoins, AFlagAnOlderInstallKeptUnderTheRawKeyStillCounts) {
  store().setBoolForKey("com.example.old", true);
  EXPECT_EQ(HostBridge::awardApkCoins("com.example.old", 30), Result::AlreadyPaid);
  EXPECT_EQ(coins(), 50);
  EXPECT_TRUE(rewards().empty());
}

// The limit of the raw key rule: for names the game uses itself, a stored true is a setting and
// not proof of payment. Both grants go through, 50 + 5 + 5 = 60.
TEST_F(HostCoins, AGameSwitchThatIsOnIsNotMistakenForAnOldFlag) {
  GameData::getInstance()->setMusicOn(true);
  store().setBoolForKey("rated", true);
  EXPECT_EQ(HostBridge::awardApkCoins("music", 5), Result::Done);
  EXPECT_EQ(HostBridge::awardApkCoins("rated", 5), Result::Done);
  EXPECT_EQ(coins(), 60);
}

struct BadKey {
  const char* label;
  // A std::string, not a C string, so that a key can contain a NUL. The "nul inside" row passes
  // the length 5 to keep the x behind it.
  std::string key;
};
void PrintTo(const BadKey& row, std::ostream* os) { *os << row.label; }

class BadApkKey : public BridgeFixture, public ::testing::WithParamInterface<BadKey> {};

TEST_P(BadApkKey, IsRefusedWithALoggedError) {
  ProblemLog log;
  EXPECT_EQ(HostBridge::awardApkCoins(GetParam().key, 30), Result::Refused);
  EXPECT_EQ(coins(), 50);
  EXPECT_TRUE(log.mentions("awardApkCoins: refused key"));
  for (const std::string& line : log.lines) {
    // Only 0x20 to 0x7e may appear in a line, so a line feed in the key cannot forge a second
    // entry. Bytes of 0x80 and above fail whether char is signed or not.
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "raw byte " << int(c) << " in the log line";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BadApkKey,
    ::testing::Values(BadKey{"empty", ""}, BadKey{"too long", std::string(HostBridge::kMaxApkKeyLength + 1, 'a')},
                      BadKey{"space", "com.example app"}, BadKey{"path", "../settings"},
                      BadKey{"prefix colon", "apk:com.example"}, BadKey{"line feed", "com.example\nforged line"},
                      BadKey{"nul inside", std::string("com\0x", 5)}, BadKey{"chinese", "\xE4\xB8\xAD\xE6\x96\x87"},
                      BadKey{"percent", "lvs_%d"}),
    [](const ::testing::TestParamInfo<BadKey>& info) { return bridge_test::testName(info.param.label); });

// The limit is inclusive: this length passes, and the "too long" row above is one character over
// it.
TEST_F(HostCoins, LongestPlainKeyIsAccepted) {
  EXPECT_EQ(HostBridge::awardApkCoins(std::string(HostBridge::kMaxApkKeyLength, 'k'), 1), Result::Done);
}

struct Amount {
  const char* label;
  int coins;
};
void PrintTo(const Amount& row, std::ostream* os) { *os << row.label << " (" << row.coins << ")"; }

class CoinAmount : public BridgeFixture, public ::testing::WithParamInterface<Amount> {};

TEST_P(CoinAmount, OutsideTheSaneRangeIsRefusedByBothGrants) {
  ProblemLog log;
  EXPECT_EQ(HostBridge::awardApkCoins("com.example.puzzle", GetParam().coins), Result::Refused);
  EXPECT_EQ(HostBridge::addCoins(GetParam().coins), Result::Refused);
  EXPECT_EQ(coins(), 50);
  // A refused amount must not use up the key, or a later grant with a proper amount would be
  // answered with AlreadyPaid.
  EXPECT_FALSE(HostBridge::isApkRewardPaid("com.example.puzzle"));
  // One line for each of the two refused calls.
  EXPECT_EQ(log.lines.size(), 2u);
}

// INT_MAX would overflow an int balance if it were added to the 50 coins before the range check.
INSTANTIATE_TEST_SUITE_P(Amounts, CoinAmount,
                         ::testing::Values(Amount{"zero", 0}, Amount{"minus one", -1}, Amount{"minus fifty", -50},
                                           Amount{"one over the cap", HostBridge::kMaxHostCoinGrant + 1},
                                           Amount{"int max", INT_MAX}, Amount{"int min", INT_MIN}),
                         [](const ::testing::TestParamInfo<Amount>& info) {
                           return bridge_test::testName(info.param.label);
                         });

// There is no key here, so nothing marks a grant as paid. The cap itself is still allowed, and the
// total is 50 + 1 + cap.
TEST_F(HostCoins, AddCoinsPaysEveryGrantInRange) {
  EXPECT_EQ(HostBridge::addCoins(1), Result::Done);
  EXPECT_EQ(HostBridge::addCoins(HostBridge::kMaxHostCoinGrant), Result::Done);
  EXPECT_EQ(coins(), 51 + HostBridge::kMaxHostCoinGrant);
  EXPECT_EQ(rewards(), (std::vector<Reward>{{1, "积分墙"}, {HostBridge::kMaxHostCoinGrant, "积分墙"}}));
}

}  // namespace
