// Start-up, background and foreground, and the main menu on the real assets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "board/RandomSource.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "progress/GameData.h"
#include "screens/AppDelegate.h"
#include "screens/MainScene.h"
#include "services/HostBridge.h"
#include "services/OnlineParams.h"
#include "services/RecordingTransport.h"
#include "support/GameFolderFixture.h"
#include "support/TestFiles.h"

using engine::RefPtr;

namespace {

// Fixture for start-up and the menu. The online parameters have to be set before showMenu, because
// the menu's items are checked as soon as it is built.
class Startup : public testsupport::GameFolderFixture {
 protected:
  void SetUp() override {
    GameFolderFixture::SetUp();
    // The thread that runs the test is registered as the main one before any test sends host
    // messages.
    HostBridge::markMainThread();
  }
  void TearDown() override {
    GameFolderFixture::TearDown();
  }
  void setOnline(const std::string& json) {
    // The unnamed stream closes, and so writes out its text, at the end of this statement. The
    // reload after it therefore reads the complete file.
    std::ofstream(OnlineParams::filePath()) << json;
    OnlineParams::reload();
  }
  // May return null, which callers have to assert. On success the scene keeps the menu alive too,
  // so dropping the returned pointer does not remove it.
  RefPtr<MainScene> showMenu() {
    RefPtr<MainScene> menu = MainScene::create();
    if (menu) scene->addChild(menu);
    return menu;
  }
};

struct AlarmCase {
  const char* name;
  int lives;
  bool notify;
  std::vector<std::string> expectedDelays;  // "delaySeconds" of each "startAlarm" sent
};
inline void PrintTo(const AlarmCase& c, std::ostream* os) { *os << c.name; }

class StartupAlarm : public Startup, public testing::WithParamInterface<AlarmCase> {};

// Goes to the background with a given number of lives and compares the delays of all reminders
// sent, so an unwanted or a doubled reminder fails as well. The same round trip checks that the
// engine stops animating in the background and starts again in the foreground.
TEST_P(StartupAlarm, BackgroundAsksForAReminderOnlyWhenLivesAreShort) {
  const AlarmCase& c = GetParam();
  GameData::getInstance()->setLifeCount(c.lives);
  GameData::getInstance()->setNotify(c.notify);
  // The recorder has to be in place before the app goes to the background, since that is when the
  // reminder is sent.
  ScopedRecordingTransport host;
  AppDelegate app;
  app.applicationDidEnterBackground();
  std::vector<std::string> delays;
  // Other messages may be sent at the same moment. They are skipped, and params is tested before
  // it is read because a message can come without any.
  for (const HostMessage& m : host->messages())
    if (m.name == "startAlarm" && m.params) delays.push_back(m.params->at("delaySeconds"));
  EXPECT_EQ(delays, c.expectedDelays);
  EXPECT_FALSE(engine::Director::getInstance().isAnimating());
  app.applicationWillEnterForeground();
  EXPECT_TRUE(engine::Director::getInstance().isAnimating());
}

// The delay is the time until all five lives are back, at 1500 seconds each: 4 lives lack one
// (1500), 2 lack three (4500) and none lack five (7500). With full lives or the reminder switched
// off, nothing is sent.
INSTANTIATE_TEST_SUITE_P(Screens, StartupAlarm,
                         testing::Values(AlarmCase{"FullLives", 5, true, {}},
                                         AlarmCase{"FourLives", 4, true, {"1500"}},
                                         AlarmCase{"TwoLives", 2, true, {"4500"}},
                                         AlarmCase{"NoLives", 0, true, {"7500"}},
                                         AlarmCase{"ReminderOff", 2, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, EachLaunchSeedsTheRandomSourceFromTheClockUnlessASeedIsFixed) {
  // With a seed fixed from outside, every launch draws the same number, so the first comparison
  // below could not hold.
  if (RandomSource::fixedSeed()) GTEST_SKIP() << "LUMORA_SEED fixes the seed";
  AppDelegate delegate;
  // Plays one launch within this process. Putting the source back to seed 0 first means that two
  // draws can differ only through what the launch itself does.
  auto firstDrawAfterLaunch = [&] {
    RandomSource::shared().seed(0);  // the state every process starts from
    EXPECT_TRUE(delegate.applicationDidFinishLaunching());
    return RandomSource::shared().next32();
  };
  // The first challenge after a launch is drawn before any level seeds the source.
  EXPECT_NE(firstDrawAfterLaunch(), firstDrawAfterLaunch());
  // With a fixed seed the launch must use it and not the clock, so two launches give the same
  // first number.
  RandomSource::setFixedSeed(42);
  EXPECT_EQ(firstDrawAfterLaunch(), firstDrawAfterLaunch());
  // The fixed seed belongs to the whole process. Left in place, it would also decide the draws of
  // the tests that run later.
  RandomSource::setFixedSeed(std::nullopt);
}

// Both round trips use the same track, started once. The first, with the switch off, leaves it
// paused. The second, with the switch on, must resume it without another playMusic.
TEST_F(Startup, ForegroundResumesMusicOnlyWhenTheSwitchIsOn) {
  engine::Audio& audio = engine::Audio::getInstance();
  audio.playMusic("sounds/bg1.mp3", true);
  AppDelegate app;
  GameData::getInstance()->setMusicOn(false);
  app.applicationDidEnterBackground();
  app.applicationWillEnterForeground();
  EXPECT_FALSE(audio.isMusicPlaying()) << "music switched off stays paused";
  GameData::getInstance()->setMusicOn(true);
  app.applicationDidEnterBackground();
  app.applicationWillEnterForeground();
  EXPECT_TRUE(audio.isMusicPlaying());
  // The audio object is shared by the process, so the music is stopped here to keep it from
  // running on into the next test.
  audio.stopMusic();
}

struct RateCase {
  const char* name;
  const char* online;
  bool moreShown;
};
inline void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class StartupMoreItem : public Startup, public testing::WithParamInterface<RateCase> {};

// The "more" button and its caption appear and vanish together. The layout check then averages the
// centres of the visible buttons: with both shown they must balance about the middle, and with
// feedback alone it must stand in the middle itself.
TEST_P(StartupMoreItem, ShowsFromARateFlagOfTwentyAndTheButtonsStayCentred) {
  setOnline(GetParam().online);
  RefPtr<MainScene> menu = showMenu();
  ASSERT_TRUE(menu && menu->getMenu() && menu->getMoreLabel() && menu->getFeedbackLabel());
  engine::Node* more = menu->getMenu()->getChildByTag(MainScene::kMore);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->isVisible(), GetParam().moreShown);
  EXPECT_EQ(menu->getMoreLabel()->isVisible(), GetParam().moreShown);
  // Start in the middle, and the row beneath balanced about the middle, each caption on its button.
  const float middle = engine::Director::getInstance().getVisibleSize().width / 2;
  // Half the content size is the centre in the node's own space, and converting it to world space
  // makes nodes with different parents and anchors comparable.
  auto centreX = [](const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2}).x;
  };
  EXPECT_NEAR(centreX(menu->getMenu()->getChildByTag(MainScene::kStart)), middle, 0.5);
  float sum = 0;
  int shown = 0;
  const std::pair<int, engine::Label*> row[] = {{MainScene::kFeedback, menu->getFeedbackLabel()},
                                                 {MainScene::kMore, menu->getMoreLabel()}};
  for (const auto& [tag, caption] : row) {
    const engine::Node* item = menu->getMenu()->getChildByTag(tag);
    // A hidden button must not count, or its position would shift the average of the row.
    if (!item->isVisible()) continue;
    sum += centreX(item);
    ++shown;
    EXPECT_NEAR(centreX(caption), centreX(item), 0.5) << "caption of item " << tag;
  }
  // Guards the division below and fails if no button of the row is visible.
  ASSERT_GT(shown, 0);
  EXPECT_NEAR(sum / shown, middle, 0.5);
}

// The limit is 20: "19" hides the button and "20" shows it. Text after the digits does no harm, as
// "25x" still shows it, while a missing value or one without digits hides it.
INSTANTIATE_TEST_SUITE_P(Screens, StartupMoreItem,
                         testing::Values(RateCase{"Unset", "{}", false}, RateCase{"Nineteen", R"({"showRate": "19"})", false},
                                         RateCase{"Twenty", R"({"showRate": "20"})", true},
                                         RateCase{"TwentyWithText", R"({"showRate": "25x"})", true},
                                         RateCase{"NotANumber", R"({"showRate": "yes"})", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// GameData outlives the menu, so a second menu finds the lists already filled. The sizes noted
// after the first menu must not change, which would happen if building a menu appended the lists
// again.
TEST_F(Startup, MenuLoadsTheListsOnceAndLocalizesItsCaptions) {
  RefPtr<MainScene> first = showMenu();
  ASSERT_TRUE(first);
  GameData* data = GameData::getInstance();
  const size_t levels = data->levels().size(), shares = data->shareTexts.size();
  EXPECT_GE(levels, 401u);
  EXPECT_GT(shares, 0u);
  // Takes the first menu out of the scene before the second is added. The object itself lives
  // until the test ends, because first still refers to it.
  first->removeFromParent();
  RefPtr<MainScene> again = showMenu();
  ASSERT_TRUE(again);
  EXPECT_EQ(data->levels().size(), levels) << "a menu built again adds no levels";
  EXPECT_EQ(data->shareTexts.size(), shares);
  EXPECT_NE(again->getMoreLabel()->getString(), "more") << "the caption is the text, not its key";
}

// The items are handed straight to onMenuClicked, so the "more" item works here even if it is
// hidden and no touch could reach it.
TEST_F(Startup, MenuButtonsSendTheirHostMessages) {
  RefPtr<MainScene> menu = showMenu();
  ASSERT_TRUE(menu);
  // Created after the menu, so that messages sent while the menu is built do not appear in the
  // exact list compared below.
  ScopedRecordingTransport host;
  menu->onMenuClicked(menu->getMenu()->getChildByTag(MainScene::kFeedback));
  menu->onMenuClicked(menu->getMenu()->getChildByTag(MainScene::kMore));
  EXPECT_EQ(host->names(), (std::vector<std::string>{"startFeedback", "startExchangeAd"}));
  EXPECT_EQ(engine::Audio::getInstance().recordedEffects().back(), "sounds/button_click.wav");
}

// The same file name must lead to another folder once the language changes. Only the end of the
// path is compared, since the part before it depends on where the assets lie.
TEST_F(Startup, LogoComesFromTheLanguageFolder) {
  engine::FileUtils& files = engine::FileUtils::getInstance();
  EXPECT_NE(files.fullPathForFilename("logo.png").find("share/Localized_en/logo.png"), std::string::npos);
  AppDelegate::setSearchPathsForLanguage("zh");
  EXPECT_NE(files.fullPathForFilename("logo.png").find("share/Localized_zh/logo.png"), std::string::npos);
}

// The whole start of the desktop host, headless, in both languages: it reaches the main menu.
class StartupHeadless : public testing::TestWithParam<const char*> {};

// Runs the host program as a process of its own and judges it by its exit code, its log and its
// screenshot. Each language gets its own folder, so the runs share no saved data.
TEST_P(StartupHeadless, ReachesTheMainMenu) {
  const std::string lang = GetParam();
  const std::string dir = testsupport::scratchDir("startup_host_" + lang, testing::TempDir());
  const std::string shot = dir + "/menu.png", log = dir + "/log.txt";
  // The log is whatever the program writes to its error output, which is redirected into log.txt.
  const std::string cmd = std::string(LUMORA_HOST_PATH) + " --headless --frames 30 --lang " + lang + " --data-dir " +
                          dir + "/data --screenshot " + shot + " 2>" + log;
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code. WEXITSTATUS has a meaning only if the
  // process ended normally, so WIFEXITED is tested first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("playMusic isOn: 1"), std::string::npos) << "the menu started its music";
  EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
  SDL_Surface* image = IMG_Load(shot.c_str());
  // IMG_Load returns null for a missing or unreadable picture, so this has to stop the test before
  // the width is read.
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w, 640);
  // The surface from IMG_Load belongs to the caller and has to be freed here.
  SDL_FreeSurface(image);
}

INSTANTIATE_TEST_SUITE_P(Screens, StartupHeadless, testing::Values("en", "zh"));

}  // namespace
