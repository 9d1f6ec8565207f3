// GameData: a fresh install's values, the lives rules and their regeneration, the per-level keys.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>

#include "progress/GameData.h"
#include "progress/ProgressTestSupport.h"

namespace {

using progress_test::kNow;

// These tests drive GameData through its setters and then compare its getters with the raw keys in
// the settings store. The fixture supplies a store and a wall clock that starts at kNow, so the
// expected life times are exact. Lives and their clock are stored separately but change together:
// leaving full lives starts the clock, and updateLifeCount turns elapsed periods into lives. Later
// tests count commits and open a second connection to see what has really reached the file.
class GameDataTest : public progress_test::ProgressFixture {
 protected:
  // A short name for the shared instance; the fixture does not own it.
  GameData& data = *GameData::getInstance();
};

TEST_F(GameDataTest, FreshInstallReadsTheDefaults) {
  EXPECT_EQ(data.getLifeCount(), 5);
  EXPECT_EQ(data.getLifeShortageTime(), 0);
  EXPECT_EQ(data.getCoinsCount(), 50);
  EXPECT_EQ(data.getCurrentLevel(), 1);
  EXPECT_EQ(data.getMaxLevel(), 1);
  EXPECT_EQ(data.getUpLevel(), 1);
  // Unlike the other levels, this one reads as -1 until it is set.
  EXPECT_EQ(data.getUpCurrentLevelTmp(), -1);
  EXPECT_EQ(data.getUpStatus(), 1);
  EXPECT_EQ(data.getCurrentMode(), 0);
  EXPECT_EQ(data.getGuideLevel(), 0);
  EXPECT_EQ(data.getPopFruitCount(), 0);
  EXPECT_EQ(data.getLevelMaxScore(1), 0);
  // A level never played reads as zero, checked at both ends, 1 and 400.
  EXPECT_EQ(data.getLevelMaxScore(400), 0);
  EXPECT_TRUE(data.isMusicOn());
  EXPECT_TRUE(data.isSoundOn());
  EXPECT_TRUE(data.isNotify());
  EXPECT_FALSE(data.isLevelShared(12));
  EXPECT_FALSE(data.isPropIntroed(1001));
}

TEST_F(GameDataTest, EveryValueIsStoredUnderItsKeyAndSurvivesARestart) {
  data.setCoinsCount(77);
  data.setCurrentLevel(9);
  data.setMaxLevel(10);
  // Two neighbouring levels get different scores, so a key that lost its level number would show
  // up.
  data.setLevelMaxScore(7, 7100);
  data.setLevelMaxScore(8, 8200);
  data.setUpCurrentLevelTmp(33);
  data.setUpStatus(2);
  data.setCurrentMode(1);
  data.setPopFruitCount(4);
  data.setIsLevelShared(3, true);
  data.setPropIntroed(1001, true);
  data.setMusicOn(false);
  data.setSoundOn(false);
  data.setNotify(false);

  store().close();  // the next read opens the file again, as a new process would
  // The keys are spelled out because progress already stored depends on them; renaming one in
  // GameData must fail here.
  EXPECT_EQ(store().getIntegerForKey("coins"), 77);
  EXPECT_EQ(store().getIntegerForKey("level"), 9);
  EXPECT_EQ(store().getIntegerForKey("ml"), 10);
  EXPECT_EQ(store().getIntegerForKey("score7"), 7100);
  EXPECT_EQ(store().getIntegerForKey("score8"), 8200);
  EXPECT_EQ(store().getIntegerForKey("utl"), 33);
  EXPECT_EQ(store().getIntegerForKey("upstatus"), 2);
  EXPECT_EQ(store().getIntegerForKey("mode"), 1);
  EXPECT_EQ(store().getIntegerForKey("popfruit"), 4);
  EXPECT_TRUE(store().getBoolForKey("lvs_3"));
  // Marking level 3 must not create an entry for level 4.
  EXPECT_FALSE(store().hasKey("lvs_4"));
  EXPECT_TRUE(store().getBoolForKey("prop_intro_1001"));
  // The fallback passed is true, so a false can only come from the stored value.
  EXPECT_FALSE(store().getBoolForKey("music", true));
  EXPECT_FALSE(store().getBoolForKey("sound", true));
  EXPECT_FALSE(store().getBoolForKey("notify", true));
  EXPECT_EQ(data.getLevelMaxScore(7), 7100);
  EXPECT_EQ(data.getLevelMaxScore(8), 8200);
}

TEST_F(GameDataTest, ChallengeLevelIgnoresZeroAndBelow) {
  // Starts at 4 so that an ignored 0 or -2 is visible as an unchanged value, while 1, the smallest
  // accepted level, replaces it.
  data.setUpLevel(4);
  data.setUpLevel(0);
  EXPECT_EQ(data.getUpLevel(), 4);
  data.setUpLevel(-2);
  EXPECT_EQ(data.getUpLevel(), 4);
  data.setUpLevel(1);
  EXPECT_EQ(data.getUpLevel(), 1);
}

TEST_F(GameDataTest, CoinSumsSaturateInsteadOfWrapping) {
  // Adding 100 to INT_MAX - 5 does not fit an int, and signed overflow is undefined, so the sum
  // must stop at INT_MAX.
  data.setCoinsCount(INT_MAX - 5);
  data.addCoinsCount(100);
  EXPECT_EQ(data.getCoinsCount(), INT_MAX);
  data.setCoinsCount(10);
  data.addCoinsCount(-25);  // spending is not clamped at zero
  EXPECT_EQ(data.getCoinsCount(), -15);
  // The lower end works the same way: INT_MIN + 1 less 10 stops at INT_MIN.
  data.setCoinsCount(INT_MIN + 1);
  data.addCoinsCount(-10);
  EXPECT_EQ(data.getCoinsCount(), INT_MIN);
}

// --- lives ---

struct LifeSetCase {
  const char* name;
  int before;
  // The change is a function, so one table covers both setting a count and adding to it.
  std::function<void(GameData&)> change;
  int lives;
  bool clockStarts;  // "lst" becomes now
};

// Names the case in a failure report, since a std::function has no readable form.
void PrintTo(const LifeSetCase& c, std::ostream* os) { *os << c.name; }

class LifeSetTest : public GameDataTest, public ::testing::WithParamInterface<LifeSetCase> {};

TEST_P(LifeSetTest, ClampsAndStartsTheClockOnTheFirstMissingLife) {
  const LifeSetCase& c = GetParam();
  // The count goes first because lowering it from the default of 5 starts the clock; the next line
  // then overwrites that time with a marker.
  data.setLifeCount(c.before);
  data.setLifeShortageTime(123);
  c.change(data);
  EXPECT_EQ(data.getLifeCount(), c.lives);
  // The fallback of -1 would reveal a key that was never written, even where zero lives are
  // expected.
  EXPECT_EQ(store().getIntegerForKey("life", -1), c.lives);
  // If the clock was not started, the marker 123 must still be there.
  EXPECT_EQ(data.getLifeShortageTime(), c.clockStarts ? kNow : 123);
}

// The clock starts only when the count leaves 5: going from 5 to 4 or 5 to 0 stores the present
// time, while 4 to 3 keeps the older start. Results are held between 0 and 5, so 4 + 3 gives 5 and
// setting -3 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Lives, LifeSetTest,
    ::testing::Values(
        LifeSetCase{"SetNineStoresFive", 3, [](GameData& d) { d.setLifeCount(9); }, 5, false},
        LifeSetCase{"SetMinusThreeStoresZero", 3, [](GameData& d) { d.setLifeCount(-3); }, 0, false},
        LifeSetCase{"LoseOneFromFull", 5, [](GameData& d) { d.addLifeCount(-1); }, 4, true},
        LifeSetCase{"LoseOneFromFour", 4, [](GameData& d) { d.addLifeCount(-1); }, 3, false},
        LifeSetCase{"FullToZeroStartsTheClock", 5, [](GameData& d) { d.setLifeCount(-3); }, 0, true},
        LifeSetCase{"GainNeverPassesFive", 4, [](GameData& d) { d.addLifeCount(3); }, 5, false},
        LifeSetCase{"FullStaysFull", 5, [](GameData& d) { d.addLifeCount(1); }, 5, false},
        LifeSetCase{"HugeLossStopsAtZero", 2, [](GameData& d) { d.addLifeCount(INT_MIN); }, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct RegenCase {
  const char* name;
  int lives;
  // Seconds since the shortage began; a negative value puts that start in the future, as after a
  // clock set back.
  int64_t elapsed;
  int livesAfter;
  // A value of -100 means the running period began 100 seconds ago.
  int64_t shortageAfter;  // relative to now
};

void PrintTo(const RegenCase& c, std::ostream* os) {
  *os << c.name << " (" << c.lives << " lives, " << c.elapsed << " s)";
}

class LifeRegenTest : public GameDataTest, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(LifeRegenTest, CreditsWholePeriodsAndKeepsTheRest) {
  const RegenCase& c = GetParam();
  data.setLifeCount(c.lives);
  // Set after the lives, because setting them below five has just started the clock at the present
  // time.
  data.setLifeShortageTime(static_cast<int>(kNow - c.elapsed));
  data.updateLifeCount();
  EXPECT_EQ(data.getLifeCount(), c.livesAfter);
  EXPECT_EQ(data.getLifeShortageTime(), kNow + c.shortageAfter);
}

// A period is 1500 seconds. After 3100 seconds two lives are credited, 3 + 2 = 5, and the
// remaining 100 seconds stay on the clock. After 10000 seconds six periods have passed, 1 + 6 is
// cut to 5, and the rest of 1000 is kept. At 1499 neither value moves.
INSTANTIATE_TEST_SUITE_P(Lives, LifeRegenTest,
                         ::testing::Values(RegenCase{"ExactlyOnePeriod", 3, 1500, 4, 0},
                                           RegenCase{"TwoPeriodsAndARest", 3, 3100, 5, -100},
                                           RegenCase{"MoreThanMissingIsClamped", 1, 10000, 5, -1000},
                                           RegenCase{"JustShortOfAPeriod", 4, 1499, 4, -1499},
                                           // A clock set back never takes lives: the period restarts now.
                                           RegenCase{"ClockSetBackALittle", 3, -100, 3, 0},
                                           RegenCase{"ClockSetBackTwoPeriods", 3, -3000, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameDataTest, RegenerationWithFullLivesChangesNothing) {
  // With five lives the stored time has no meaning, so the arbitrary 42 must come through
  // untouched.
  data.setLifeShortageTime(42);
  data.updateLifeCount();
  EXPECT_EQ(data.getLifeCount(), 5);
  EXPECT_EQ(data.getLifeShortageTime(), 42);
}

TEST_F(GameDataTest, LosingALifeThenWaitingAPeriodRefillsIt) {
  // Leaving full lives starts the clock at the present time, so no separate call is needed here.
  data.addLifeCount(-1);
  // One second short of the period must credit nothing; the further second below reaches it
  // exactly, which is enough.
  WallClock::advance(GameData::kLifePeriodSeconds - 1);
  data.updateLifeCount();
  EXPECT_EQ(data.getLifeCount(), 4);
  WallClock::advance(1);
  data.updateLifeCount();
  EXPECT_EQ(data.getLifeCount(), 5);
}

// --- write batches ---

// A batch's writes answer the getters at once, reach the file in one commit at its end, and a
// batch opened inside it joins it; another connection sees none of them before that commit.
TEST_F(GameDataTest, AWriteBatchIsOneCommitWhoseValuesTheGettersAnswerMeanwhile) {
  data.setLifeCount(3);
  // The shortage is set exactly one period back, so the update inside the batch has one life to
  // credit.
  data.setLifeShortageTime(static_cast<int>(kNow - GameData::kLifePeriodSeconds));
  // Taken after the preparing writes, so that only the batch itself is counted.
  const uint64_t before = store().commitCount();
  {
    // The batch lasts as long as this object; the closing brace of the block ends it and commits.
    const GameData::WriteBatch batch;
    // Goes from 3 to 4 and leaves the clock alone, as the lives were not full; the update then
    // adds the fifth.
    data.addLifeCount(1);
    data.updateLifeCount();  // a batch of its own, joined
    data.setMaxLevel(13);
    data.setIsLevelShared(12, true);
    // The coupon flag travels with the coins, so a reward and the mark that it was used cannot be
    // stored one without the other.
    data.addCoinsCount(5, engine::SettingsStore::Batch().setBool("coupon_A1", true));
    EXPECT_EQ(data.getLifeCount(), 5);
    EXPECT_EQ(data.getLifeShortageTime(), kNow);
    EXPECT_EQ(data.getMaxLevel(), 13);
    EXPECT_TRUE(data.isLevelShared(12));
    EXPECT_EQ(data.getCoinsCount(), 55);
    // A separate connection reads the file itself, whereas store() would also answer with the
    // values still waiting.
    engine::SettingsStore other;
    ASSERT_TRUE(other.open(store().path()));
    EXPECT_EQ(other.getIntegerForKey("life"), 3) << "nothing is written before the batch ends";
    EXPECT_EQ(store().commitCount(), before);
  }
  // One commit in all, although the block made several writes and joined further batches.
  EXPECT_EQ(store().commitCount(), before + 1);
  engine::SettingsStore other;
  ASSERT_TRUE(other.open(store().path()));
  EXPECT_EQ(other.getIntegerForKey("life"), 5);
  EXPECT_EQ(other.getIntegerForKey("lst"), kNow);
  EXPECT_EQ(other.getIntegerForKey("ml"), 13);
  EXPECT_TRUE(other.getBoolForKey("lvs_12"));
  EXPECT_EQ(other.getIntegerForKey("coins"), 55);
  EXPECT_TRUE(other.getBoolForKey("coupon_A1"));
}

// A setter that writes two keys (the lives and the clock they start) is one commit on its own.
TEST_F(GameDataTest, LosingTheFirstLifeStoresTheCountAndItsClockInOneCommit) {
  // The count is taken just before the loss, so the difference is the work of that single call.
  const uint64_t before = store().commitCount();
  data.addLifeCount(-1);
  EXPECT_EQ(store().commitCount(), before + 1);
  EXPECT_EQ(store().getIntegerForKey("life"), 4);
  EXPECT_EQ(store().getIntegerForKey("lst"), kNow);
}

// A batch the disk refuses is kept by the store, answers reads, and is written with the next write.
TEST_F(GameDataTest, ARefusedBatchIsHeldAndWrittenLater) {
  // This value is committed while the disk still accepts writes, so 13 has an older value to
  // replace.
  data.setMaxLevel(12);
  {
    // Writes are refused until the outer block ends; the batch inside must end earlier, so that
    // its commit is the one refused.
    files_test::ScopedFullDisk full(store().path());
    // Without a refusal in force the rest would prove nothing, so the test stops here.
    ASSERT_TRUE(full.applied());
    const progress_test::LogCapture errors;  // the refusal is logged, not shown
    {
      const GameData::WriteBatch batch;
      data.setMaxLevel(13);
      data.setLevelMaxScore(12, 2500);
    }
    // The inner block has ended and its commit failed, yet the values below are still answered.
    EXPECT_TRUE(store().hasUnsavedChanges());
    EXPECT_EQ(data.getMaxLevel(), 13);
    EXPECT_EQ(data.getLevelMaxScore(12), 2500);
  }
  // Written once the disk accepts data again; this unrelated key takes the held values along.
  data.setCoinsCount(7);
  EXPECT_FALSE(store().hasUnsavedChanges());
  // Reads through a new connection, so the values must have reached the file and not just the
  // store's memory.
  engine::SettingsStore other;
  ASSERT_TRUE(other.open(store().path()));
  EXPECT_EQ(other.getIntegerForKey("ml"), 13);
  EXPECT_EQ(other.getIntegerForKey("score12"), 2500);
  EXPECT_EQ(other.getIntegerForKey("coins"), 7);
}

// --- keys that outside input must not name ---

TEST(GameDataKeys, TheGameOwnKeysAreRecognised) {
  // Covers the fixed names and the numbered families, a prefix followed by an integer. The number
  // may be negative, as in "score-1".
  for (const char* key : {"life", "lst", "coins", "level", "ml", "gl", "mode", "upl", "utl", "upstatus", "popfruit",
                          "music", "sound", "notify", "checkin", "shared", "rated", "mycode", "score12", "lvs_3",
                          "prop_intro_1001", "score-1", "analytics_device_id"}) {
    EXPECT_TRUE(GameData::isGameKey(key)) << key;
  }
  // Near misses: a prefix with no number ("score", "lvs_"), with letters ("scorex", "lvs_3a"), a
  // fixed name with something added ("lives", "music2", "apk:rated"), and the empty key.
  for (const char* key : {"", "com.example.app", "lives", "score", "scorex", "lvs_", "lvs_3a", "music2", "apk:rated"}) {
    EXPECT_FALSE(GameData::isGameKey(key)) << key;
  }
}

}  // namespace
