// The daily tasks on the real layout, against a loopback time service: days by the service's time
// in the local zone, each reward paid once, failures told and nothing paid.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "coins/CheckinLayer.h"
#include "coins/CoinServiceFixture.h"
#include "coins/GetCoinsLayout.h"
#include "engine/Application.h"
#include "progress/WallClock.h"
#include "screens/LevelLayer.h"
#include "screens/MainScene.h"
#include "services/LocalizedText.h"

using engine::RefPtr;

namespace coinstest {
namespace {

// 2014-03-05 12:00:00 UTC.
constexpr int64_t kMarch5Noon = 1394020800;
constexpr int64_t kHour = 3600;
// 2024-03-05 12:00:00 UTC: the service's "now" in the popup's tests (day stamp 1240205 in UTC).
constexpr int64_t kServiceNoon = 1709640000;

// --- day stamps and the service's reply, without a screen -------------------------------------

struct DayCase {
  const char* name;
  // POSIX zones count westward, so the sign looks reversed: CST-8 is eight hours ahead of UTC and
  // EST5 five hours behind.
  const char* tz;
  int64_t seconds;
  // (year - 1900) * 10000 + month from zero * 100 + day. 5 March 2014 gives 114 * 10000 + 2 * 100
  // + 5 = 1140205. A later day always has the larger stamp, so stamps can be compared as plain
  // numbers.
  int stamp;
};
void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

class DayStamps : public testing::TestWithParam<DayCase> {};

TEST_P(DayStamps, AreLocalCalendarDaysWithYearsFrom1900AndMonthsFromZero) {
  const DayCase& c = GetParam();
  ScopedTimeZone zone(c.tz);
  EXPECT_EQ(CheckinLayer::dayStamp(c.seconds), c.stamp);
}

// Noon UTC less 20 hours is 16:00 on 4 March, which is midnight of 5 March eight hours east; one
// second less is still the 4th. Noon less 8 hours is 04:00 UTC, or 23:00 the day before at five
// hours west. The last case, 2208988800, is above the 32-bit limit of 2147483647 and fails if the
// seconds are ever narrowed.
INSTANTIATE_TEST_SUITE_P(
    Coins, DayStamps,
    testing::Values(DayCase{"March5InUtc", "UTC0", kMarch5Noon, 1140205},
                    DayCase{"EightHoursEastJustBeforeMidnight", "CST-8", kMarch5Noon - 20 * kHour - 1, 1140204},
                    DayCase{"EightHoursEastAtMidnight", "CST-8", kMarch5Noon - 20 * kHour, 1140205},
                    DayCase{"FiveHoursWestStillTheDayBefore", "EST5", kMarch5Noon - 8 * kHour, 1140204},
                    DayCase{"NewYearsEve", "UTC0", 1388534399, 1131131},
                    DayCase{"NewYearsDay", "UTC0", 1388534400, 1140001},
                    DayCase{"PastTheYear2038", "UTC0", 2208988800, 1400001}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplyCase {
  const char* name;
  const char* body;
  // Empty stands for a broken reply, which must stay distinct from a time of 0.
  std::optional<int64_t> seconds;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ServiceTimes : public testing::TestWithParam<ReplyCase> {};

TEST_P(ServiceTimes, AreTheLeadingDigitsOrNothing) {
  EXPECT_EQ(CheckinLayer::parseServiceTime(GetParam().body), GetParam().seconds);
}

// Leading blanks and line ends are skipped, then digits are read up to the first other character.
// A minus sign is not a digit, so -5 gives nothing. Twenty nines exceed the 64-bit maximum of
// about 9.2e18 and must be refused, not wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(
    Coins, ServiceTimes,
    testing::Values(ReplyCase{"Digits", "1394020800", kMarch5Noon}, ReplyCase{"LineEnd", "1394020800\n", kMarch5Noon},
                    ReplyCase{"BlankLinesFirst", "\r\n 1394020800", kMarch5Noon},
                    ReplyCase{"TextAfter", "1394020800;ok", kMarch5Noon}, ReplyCase{"Letters", "abc", std::nullopt},
                    ReplyCase{"Empty", "", std::nullopt}, ReplyCase{"Negative", "-5", std::nullopt},
                    ReplyCase{"ErrorPage", "<html>busy</html>", std::nullopt},
                    ReplyCase{"TooLong", "99999999999999999999", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the popup -------------------------------------------------------------------------------

class DailyTasks : public CoinServiceFixture {
 protected:
  // The base set-up comes first, as it gives the test its own store. The 2000 ms limit outlasts
  // the 200 and 300 ms delays used below. Level 3 is under the level 7 at which share and rate
  // appear, and 100 coins is the balance that later sums start from.
  void SetUp() override {
    CoinServiceFixture::SetUp();
    CheckinLayer::setReplyTimeout(2000ms);
    data()->setMaxLevel(3);
    data()->setCoinsCount(100);
  }
  // The base drains requests still in flight, so it runs before the timeout is changed. The
  // timeout, language and share lines outlive the fixture and would otherwise carry over into
  // later tests.
  void TearDown() override {
    CoinServiceFixture::TearDown();
    CheckinLayer::setReplyTimeout(0ms);
    engine::Application::getInstance().setLanguage("");
    data()->shareTexts.clear();
  }
  // The caller and the screen each hold a reference, so a test can still ask the popup for its
  // parent or pending state after it has closed. A failed factory comes back as null for the
  // caller to assert on.
  RefPtr<CheckinLayer> open() {
    RefPtr<CheckinLayer> tasks = CheckinLayer::getLayer();
    if (tasks) screen->addChild(tasks);
    return tasks;
  }
  // Calls the handler directly, so a disabled button does not block the press. The tag must belong
  // to an existing button, as the result of the look-up is not checked here.
  static void press(CheckinLayer* tasks, int tag) {
    tasks->onButtonClicked(tasks->getButtonByTag(tag), engine::ControlEvent::TouchUpInside);
  }
  // Presses check-in with the service answering `seconds`, and waits for the reply.
  void checkInAt(CheckinLayer* tasks, int64_t seconds) {
    setReply(200, std::to_string(seconds) + "\n");
    press(tasks, CheckinLayer::kCheckin);
    // The reply is handled only while runUntil works the main-thread queue. Its 4000 rounds sleep
    // 2 ms each, so it gives up after 8 s at the earliest, well past the 2000 ms reply limit.
    ASSERT_TRUE(runUntil([&] { return !tasks->isCheckinPending(); }));
  }
  bool checkinEnabled(CheckinLayer* tasks) const { return tasks->getButtonByTag(CheckinLayer::kCheckin)->isEnabled(); }
};

TEST_F(DailyTasks, TwoCheckInsOnOneServiceDayPayOnce) {
  ScopedTimeZone zone("CST-8");
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  // Noon UTC is 20:00 in this zone, so the 23:59 check-in further down still falls on 5 March,
  // stamp 1240205.
  checkInAt(tasks.get(), kServiceNoon);
  EXPECT_EQ(data()->getCoinsCount(), 125);
  EXPECT_EQ(store().getIntegerForKey(CheckinLayer::kCheckinKey, 0), 1240205);
  EXPECT_TRUE(checkinEnabled(tasks.get()));
  EXPECT_EQ(screen->refreshes, 1) << "the map's coin label follows";

  checkInAt(tasks.get(), kServiceNoon + 3 * kHour + 59 * 60);  // 23:59 local
  EXPECT_EQ(data()->getCoinsCount(), 125);
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText("checkin_success"), LocalizedText("checkin_had")}));
  EXPECT_EQ(rewards(), (std::vector<std::string>{"25 签到"}));
  for (const Toast::Shown& shown : Toast::record()) EXPECT_EQ(shown.seconds, 1);
  // The second press also asks the service: whether the day is already paid can only be told from
  // the time in the reply.
  EXPECT_EQ(server->targets(), (std::vector<std::string>{"/checkin.php", "/checkin.php"}));
}

TEST_F(DailyTasks, JustAfterLocalMidnightPaysAgainWhateverTheDeviceClockSays) {
  ScopedTimeZone zone("CST-8");
  // The device clock is days away; only the service's time counts.
  WallClock::setNow(kServiceNoon + 40 * 24 * kHour);
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  const int64_t localMidnight = kServiceNoon + 4 * kHour;  // 6 March 00:00 in the zone
  // 23:58 on 5 March, then 00:01 on the 6th. Three minutes apart, the stamps go from 1240205 to
  // 1240206, so both pay: 100 + 25 + 25 = 150.
  checkInAt(tasks.get(), localMidnight - 120);
  checkInAt(tasks.get(), localMidnight + 60);
  // The clock override is process-wide and has to be lifted before the test ends.
  WallClock::clearNow();
  EXPECT_EQ(data()->getCoinsCount(), 150);
  EXPECT_EQ(store().getIntegerForKey(CheckinLayer::kCheckinKey, 0), 1240206);
  EXPECT_EQ(rewards(), (std::vector<std::string>{"25 签到", "25 签到"}));
}

TEST_F(DailyTasks, TheButtonWaitsForTheReplyAndASecondPressSendsNothing) {
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  // The 300 ms delay keeps the request open long enough for the second press to fall inside it.
  setReply(200, std::to_string(kServiceNoon), 300ms);
  press(tasks.get(), CheckinLayer::kCheckin);
  EXPECT_FALSE(checkinEnabled(tasks.get()));
  // The button is disabled, but press goes straight to the handler, so it is the handler that has
  // to ignore a press while a reply is pending.
  press(tasks.get(), CheckinLayer::kCheckin);
  ASSERT_TRUE(runUntil([&] { return !tasks->isCheckinPending(); }));
  EXPECT_TRUE(checkinEnabled(tasks.get()));
  EXPECT_EQ(server->targets().size(), 1u);
  EXPECT_EQ(data()->getCoinsCount(), 125);
}

TEST_F(DailyTasks, ClosedBeforeTheReplyStillPaysWithoutAToast) {
  ScopedTimeZone zone("UTC0");
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  setReply(200, std::to_string(kServiceNoon), 200ms);
  press(tasks.get(), CheckinLayer::kCheckin);
  // A weak pointer sees whether the popup is alive without keeping it so.
  engine::WeakPtr<CheckinLayer> watch(tasks.get());
  press(tasks.get(), CheckinLayer::kClose);
  EXPECT_EQ(tasks->getParent(), nullptr);
  // With the parent gone and this reference dropped, only the request still holds the popup.
  tasks.reset();
  EXPECT_TRUE(watch.get()) << "the request in flight keeps the popup";
  // Waits for both: the request has to finish and also let go of the popup, otherwise a closed
  // popup would stay in memory.
  ASSERT_TRUE(runUntil([&] { return engine::HttpClient::getInstance().pendingCount() == 0 && !watch.get(); }));
  EXPECT_EQ(data()->getCoinsCount(), 125);
  EXPECT_EQ(store().getIntegerForKey(CheckinLayer::kCheckinKey, 0), 1240205);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(rewards(), (std::vector<std::string>{"25 签到"}));
}

struct FailureCase {
  const char* name;
  int status;
  const char* body;
  int delayMs;
  // Sends the request to a closed port, so status, body and delayMs never come into play.
  bool serverDown;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CheckinFailures : public DailyTasks, public testing::WithParamInterface<FailureCase> {};

TEST_P(CheckinFailures, TellTheNetworkFailedPayNothingAndLetThePlayerRetry) {
  const FailureCase& c = GetParam();
  // Shorter than the 3000 ms delay of the TimedOut case, and set before the press so that it
  // replaces the 2000 ms from SetUp for this request.
  CheckinLayer::setReplyTimeout(300ms);
  // A stored day lets the test see that a failure neither clears nor moves it.
  store().setIntegerForKey(CheckinLayer::kCheckinKey, 1240204);
  if (c.serverDown)
    AppConfig::getInstance().set(AppConfig::kCheckinBaseUrl, "http://127.0.0.1:" + std::to_string(closedPort()) + "/");
  setReply(c.status, c.body, std::chrono::milliseconds(c.delayMs));
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  press(tasks.get(), CheckinLayer::kCheckin);
  ASSERT_TRUE(runUntil([&] { return !tasks->isCheckinPending(); }));
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText("checkin_network_fail")}));
  EXPECT_EQ(data()->getCoinsCount(), 100);
  EXPECT_EQ(store().getIntegerForKey(CheckinLayer::kCheckinKey, 0), 1240204);
  EXPECT_TRUE(rewards().empty());
  EXPECT_TRUE(checkinEnabled(tasks.get()));
}

// NotANumber and EmptyReply arrive with status 200 but hold no digits, ServerDown gets no reply at
// all, and TimedOut's reply comes after the 300 ms limit. The player sees the same message for
// each.
INSTANTIATE_TEST_SUITE_P(Coins, CheckinFailures,
                         testing::Values(FailureCase{"NotANumber", 200, "abc", 0, false},
                                         FailureCase{"EmptyReply", 200, "", 0, false},
                                         FailureCase{"ServerError", 500, "1394020800", 0, false},
                                         FailureCase{"ServerDown", 200, "", 0, true},
                                         FailureCase{"TimedOut", 200, "1394020800", 3000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyTasks, WithoutAServiceAddressNothingIsSentAndTheNetworkMessageShowsAtOnce) {
  AppConfig::getInstance().set(AppConfig::kCheckinBaseUrl, "");
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  press(tasks.get(), CheckinLayer::kCheckin);
  // Checked without running the queue: the failure is settled inside the press itself, so the
  // button never has to wait.
  EXPECT_FALSE(tasks->isCheckinPending());
  EXPECT_EQ(engine::HttpClient::getInstance().pendingCount(), 0u) << "no request, not even a name look-up";
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText("checkin_network_fail")}));
  expectToastClearOfTheCardsEdge(tasks.get());
  EXPECT_EQ(data()->getCoinsCount(), 100);
  EXPECT_TRUE(checkinEnabled(tasks.get()));
}

// Only a plausible time on a day later than the one paid pays.
struct DayReplyCase {
  const char* name;
  int storedDay;  // 0: never checked in
  const char* body;
  int coinsAfter;
  const char* toastKey;
  int storedAfter;
};
void PrintTo(const DayReplyCase& c, std::ostream* os) { *os << c.name; }

class CheckinDays : public DailyTasks, public testing::WithParamInterface<DayReplyCase> {};

TEST_P(CheckinDays, PayOnlyForALaterDay) {
  const DayReplyCase& c = GetParam();
  ScopedTimeZone zone("UTC0");
  // For 0 the key is left out altogether, as for a player who has never checked in, and reads of
  // it return the default 0.
  if (c.storedDay) store().setIntegerForKey(CheckinLayer::kCheckinKey, c.storedDay);
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  setReply(200, c.body);
  press(tasks.get(), CheckinLayer::kCheckin);
  ASSERT_TRUE(runUntil([&] { return !tasks->isCheckinPending(); }));
  EXPECT_EQ(data()->getCoinsCount(), c.coinsAfter);
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText(c.toastKey)}));
  EXPECT_EQ(store().getIntegerForKey(CheckinLayer::kCheckinKey, 0), c.storedAfter);
  EXPECT_TRUE(checkinEnabled(tasks.get()));
}

// 1709640000 is stamp 1240205, which pays over 1240204 but not over 1240205 or 1240206. 1577836800
// is the first second of 2020 in UTC, stamp 1200001; one second earlier counts as no time at all.
// ZeroAfterADayPaid expects the network message, not the one for a day already paid, so the time
// has to be judged plausible before the days are compared.
INSTANTIATE_TEST_SUITE_P(
    Coins, CheckinDays,
    testing::Values(DayReplyCase{"TheNextDayPays", 1240204, "1709640000", 125, "checkin_success", 1240205},
                    DayReplyCase{"TheSameDayDoesNot", 1240205, "1709640000", 100, "checkin_had", 1240205},
                    DayReplyCase{"AnEarlierDayDoesNot", 1240206, "1709640000", 100, "checkin_had", 1240206},
                    DayReplyCase{"TheFirstDayOf2020Pays", 0, "1577836800", 125, "checkin_success", 1200001},
                    DayReplyCase{"JustBefore2020IsNoTime", 0, "1577836799", 100, "checkin_network_fail", 0},
                    DayReplyCase{"ZeroIsNoTime", 0, "0", 100, "checkin_network_fail", 0},
                    DayReplyCase{"OneIsNoTime", 0, "1\n", 100, "checkin_network_fail", 0},
                    DayReplyCase{"ZeroAfterADayPaid", 1240205, "0", 100, "checkin_network_fail", 1240205}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyTasks, TodayThenAReplayFrom2011ThenTodayAgainPaysOnce) {
  ScopedTimeZone zone("UTC0");
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  checkInAt(tasks.get(), kServiceNoon);
  // Its stamp would be 1110501. If that replaced 1240205 in the store, the next check-in would
  // look like a later day and pay a second time.
  checkInAt(tasks.get(), 1306929600);  // 1 June 2011
  checkInAt(tasks.get(), kServiceNoon + kHour);
  EXPECT_EQ(data()->getCoinsCount(), 125);
  EXPECT_EQ(store().getIntegerForKey(CheckinLayer::kCheckinKey, 0), 1240205);
  EXPECT_EQ(rewards(), (std::vector<std::string>{"25 签到"}));
  EXPECT_EQ(toasts(), (std::vector<std::string>{LocalizedText("checkin_success"), LocalizedText("checkin_network_fail"),
                                                LocalizedText("checkin_had")}));
}

TEST_F(DailyTasks, ANotANumberReplyNeverPaysEvenTheFirstTime) {
  // Read as time 0 such a reply would pay once for 1 January 1970; it is a broken reply instead.
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  // Two rounds, because a reply wrongly taken as a time could pay on the first and be hidden by
  // the stored day on the second.
  for (int i = 0; i < 2; ++i) {
    setReply(200, "abc");
    press(tasks.get(), CheckinLayer::kCheckin);
    ASSERT_TRUE(runUntil([&] { return !tasks->isCheckinPending(); }));
  }
  EXPECT_EQ(data()->getCoinsCount(), 100);
  // A read with default 0 could not tell a missing key from a stored 0, so the key itself is
  // looked for.
  EXPECT_FALSE(store().hasKey(CheckinLayer::kCheckinKey));
}

// --- which tasks show and pay ------------------------------------------------------------------

struct TasksCase {
  const char* name;
  int maxLevel;
  const char* online;
  // rewardOn is separate from the two shown flags: a task can be on view and pay nothing.
  bool shareShown, rateShown, rewardOn;
};
void PrintTo(const TasksCase& c, std::ostream* os) { *os << c.name; }

class TasksByLevel : public DailyTasks, public testing::WithParamInterface<TasksCase> {};

TEST_P(TasksByLevel, ShowAndPayByTheHighestLevelAndTheSwitches) {
  const TasksCase& c = GetParam();
  // The level and the switches are in place before the popup is created, so it opens with the
  // values under test.
  data()->setMaxLevel(c.maxLevel);
  setOnline(c.online);
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  EXPECT_TRUE(tasks->getButtonByTag(CheckinLayer::kCheckin)->isVisible());
  EXPECT_TRUE(tasks->getButtonByTag(CheckinLayer::kClose)->isVisible());
  EXPECT_EQ(tasks->getButtonByTag(CheckinLayer::kShare)->isVisible(), c.shareShown);
  EXPECT_EQ(tasks->getButtonByTag(CheckinLayer::kRate)->isVisible(), c.rateShown);
  EXPECT_FALSE(tasks->getButtonByTag(CheckinLayer::kInvite)->isVisible());
  EXPECT_FALSE(tasks->getButtonByTag(CheckinLayer::kMore)->isVisible());
  EXPECT_EQ(tasks->isRewardOn(), c.rewardOn);
  EXPECT_EQ(tasks->getButtonByTag(CheckinLayer::kCheckin)->getTitleForState(engine::ControlState::Normal),
            LocalizedText("task_checkin"));
}

// Level 6 with the switch on and level 7 without it both go unpaid, so a reward needs level 7 and
// showRateInfo equal to exactly 1. The norate switch hides only the rate button and leaves
// rewardOn true.
INSTANTIATE_TEST_SUITE_P(
    Coins, TasksByLevel,
    testing::Values(TasksCase{"Level6HidesShareAndRate", 6, R"({"showRateInfo":"1"})", false, false, false},
                    TasksCase{"Level7ShowsThemUnpaid", 7, "{}", true, true, false},
                    TasksCase{"Level7WithRateInfoPays", 7, R"({"showRateInfo":"1"})", true, true, true},
                    TasksCase{"RateInfoOtherThanOneDoesNotPay", 9, R"({"showRateInfo":"yes"})", true, true, false},
                    TasksCase{"NoRateKeepsRatingHidden", 12, R"({"showRateInfo":"1","norate":"1"})", true, false,
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

struct OnceCase {
  const char* name;
  int tag;
  // Store key of the flag that marks this task as paid.
  const char* key;
  const char* message;
  // In the form rewards() builds: the amount, a space, then the reason.
  const char* reward;
};
void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }

class OneTimeTasks : public DailyTasks, public testing::WithParamInterface<OnceCase> {};

TEST_P(OneTimeTasks, PayOnceWhenRewardsAreOn) {
  const OnceCase& c = GetParam();
  data()->setMaxLevel(8);
  setOnline(R"({"showRateInfo":"1"})");
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  press(tasks.get(), c.tag);
  press(tasks.get(), c.tag);
  EXPECT_EQ(data()->getCoinsCount(), 125);
  EXPECT_TRUE(store().getBoolForKey(c.key, false));
  EXPECT_EQ(rewards(), (std::vector<std::string>{c.reward}));
  EXPECT_EQ(host->names(), (std::vector<std::string>{c.message, c.message})) << "the task itself runs every time";

  // A later popup does not pay again.
  tasks->close();
  RefPtr<CheckinLayer> later = open();
  ASSERT_TRUE(later);
  press(later.get(), c.tag);
  // This is a new popup object, so the payment has to be stopped by the stored flag and not by
  // anything the first popup remembered.
  EXPECT_EQ(data()->getCoinsCount(), 125);
}

TEST_P(OneTimeTasks, NeverPayWithRewardsOff) {
  const OnceCase& c = GetParam();
  // Level 8 shows both buttons, and with no setOnline call the reward switch stays off.
  data()->setMaxLevel(8);
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  press(tasks.get(), c.tag);
  press(tasks.get(), c.tag);
  EXPECT_EQ(data()->getCoinsCount(), 100);
  EXPECT_FALSE(store().getBoolForKey(c.key, false));
  // The key must not be written even as false; getBoolForKey with its default would hide the
  // difference.
  EXPECT_FALSE(store().hasKey(c.key));
  EXPECT_TRUE(rewards().empty());
}

INSTANTIATE_TEST_SUITE_P(Coins, OneTimeTasks,
                         testing::Values(OnceCase{"Share", CheckinLayer::kShare, "shared", "startShare", "25 分享"},
                                         OnceCase{"Rate", CheckinLayer::kRate, "rated", "startRate", "25 评分"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyTasks, ShareAndRateMessagesNameTheirAnswers) {
  data()->setMaxLevel(8);
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  press(tasks.get(), CheckinLayer::kShare);
  press(tasks.get(), CheckinLayer::kRate);
  const std::vector<HostMessage> sent = host->messages();
  ASSERT_EQ(sent.size(), 2u);
  // to_be_called names the callback the host is to answer with, so this string has to match the
  // host's side exactly.
  EXPECT_EQ(sent[0].params, (HostParams{{"to_be_called", "onShared"},
                                        {"content", LocalizedText("share_content")},
                                        {"imagePath", ""}}));
  EXPECT_EQ(sent[1].params, (HostParams{{"to_be_called", "onRated"}}));
}

TEST_F(DailyTasks, ChineseSharesDrawALineAndSignItWithTheStudioAndLink) {
  engine::Application::getInstance().setLanguage("zh");
  EXPECT_EQ(CheckinLayer::shareText(), LocalizedText("share_content")) << "no lines: the localized text";
  // With a single line in the list the draw can have only one outcome, which makes the whole text
  // predictable.
  data()->shareTexts = {"一起来玩"};
  const AppConfig& config = AppConfig::getInstance();
  EXPECT_EQ(CheckinLayer::shareText(), "一起来玩 #" + config.studioName() + "#制作 " + config.downloadLink() + " 。");
  // The lines are still set here, so it is the language alone that brings back the localized text.
  engine::Application::getInstance().setLanguage("en");
  EXPECT_EQ(CheckinLayer::shareText(), LocalizedText("share_content"));
}

TEST_F(DailyTasks, CloseRefreshesTheOpenersCoinsAndLeaves) {
  RefPtr<CheckinLayer> tasks = open();
  ASSERT_TRUE(tasks);
  press(tasks.get(), CheckinLayer::kClose);
  EXPECT_EQ(tasks->getParent(), nullptr);
  // No task was done, so this one refresh comes from closing and not from a payment.
  EXPECT_EQ(screen->refreshes, 1);
}

// --- where the popup opens ---------------------------------------------------------------------

template <typename T>
T* childOf(engine::Node* parent) {
  // Looks at direct children only and returns the first whose dynamic type fits. The parent keeps
  // ownership, so the pointer holds only while the child stays attached.
  for (const auto& child : parent->getChildren())
    if (auto* found = dynamic_cast<T*>(child.get())) return found;
  return nullptr;
}

TEST_F(DailyTasks, OpensOnEveryEntryToTheLevelMapCheckedInOrNot) {
  MainScene::initLevels();
  // The stamp of a day already paid: a popup that opened only when a check-in was due could stay
  // away here.
  store().setIntegerForKey(CheckinLayer::kCheckinKey, 1240205);
  for (int entry = 0; entry < 2; ++entry) {
    RefPtr<LevelLayer> map = LevelLayer::getLayer();
    ASSERT_TRUE(map);
    scene->addChild(map);
    CheckinLayer* tasks = childOf<CheckinLayer>(map.get());
    ASSERT_NE(tasks, nullptr) << "entry " << entry;
    EXPECT_EQ(tasks->getLocalZOrder(), 0);
    // Takes the map off the scene so that the second round enters with a newly built one.
    map->removeFromParent();
  }
}

TEST_F(DailyTasks, AskingForCoinsEndsAtTheDailyTasksAboveTheScreen) {
  RefPtr<GetCoinsLayout> shop = GetCoinsLayout::getLayer();
  ASSERT_TRUE(shop);
  // Adding the shop is what triggers the exchange: right afterwards it is no longer among the
  // screen's children and the daily tasks are there instead, at kDailyTasksDepth. The local RefPtr
  // keeps the shop alive while it is taken off its parent.
  screen->addChild(shop, 50);
  EXPECT_EQ(childOf<GetCoinsLayout>(screen.get()), nullptr);
  CheckinLayer* tasks = childOf<CheckinLayer>(screen.get());
  ASSERT_NE(tasks, nullptr);
  EXPECT_EQ(tasks->getLocalZOrder(), GetCoinsLayout::kDailyTasksDepth);
}

}  // namespace
}  // namespace coinstest
