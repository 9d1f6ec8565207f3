// The back key and the buttons that leave a screen, through the real touch and key handlers on the
// real assets: the popup on top answers the back key before the screen beneath, one popup of a kind,
// a button that replaces the scene acts once, and the tutorial stays below a popup opened over it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "board/GameScene.h"
#include "board/GuideLayer.h"
#include "challenge/UpLevelLayer.h"
#include "coins/CheckinLayer.h"
#include "coins/EditBoxDialog.h"
#include "engine/Menu.h"
#include "popups/ResultPopupFixture.h"
#include "popups/AddHeartLayer.h"
#include "popups/GameFailLayer.h"
#include "popups/GameWinLayer.h"
#include "popups/HelpLayer.h"
#include "popups/LevelDetailLayer.h"
#include "popups/PauseLayer.h"
#include "progress/GameData.h"
#include "screens/LevelLayer.h"
#include "screens/MainScene.h"
#include "services/RecordingTransport.h"

using engine::RefPtr;

namespace {

// Presses the back key and taps buttons through the dispatcher, then checks which popups remain,
// whether a scene change or a quit is pending, and what was sent to the host. Tests either lay a
// screen on the fixture's scene with show() or run a whole game screen with playLevel(). A scene
// change stays pending until the director advances a frame, so a second press made before that
// frame shows whether a button acts twice. The number of startAd messages stands for the number of
// screens built.
class BackKey : public popuptest::GameResultFixture {
 protected:
  void SetUp() override {
    GameResultFixture::SetUp();
    // A player past the tutorials, unless a test says otherwise.
    GameData* data = GameData::getInstance();
    // The tutorial test sets both values back to a beginner's before it builds its game screen.
    data->setMaxLevel(20);
    data->setGuideLevel(100);
  }
  static engine::Director& director() { return engine::Director::getInstance(); }
  // Goes to the dispatcher and not to a popup's own handler, so the choice of who answers is
  // tested too.
  void back() { dispatcher().backKeyPressed(); }
  // A tap in the middle of a node, through the dispatcher as the host sends it.
  void tapNode(const engine::Node* node) {
    // A fatal assertion in a helper leaves the helper, not the test that called it.
    ASSERT_NE(node, nullptr);
    const engine::Size size = node->getContentSize();
    // The middle is taken in the node's own space and then converted: a 100 by 40 node is tapped
    // at local (50, 20), wherever its parents place it. The touch id goes up with each tap, so two
    // taps are two separate touches.
    tap(node->convertToWorldSpace({size.width / 2, size.height / 2}), nextTouch++);
  }
  // The screen of the running scene, as a T.
  template <typename T>
  static T* running() {
    // Looks in the director's running scene, which may no longer be the fixture's `scene`. A
    // replacement that is still pending is not found until a frame has passed. The pointer
    // returned is borrowed from that scene and gives no ownership.
    engine::Scene* scene = director().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
      if (auto* found = dynamic_cast<T*>(child.get())) return found;
    return nullptr;
  }
  // Counts direct children whose dynamic type is T or derives from it, which is how
  // count<PopupLayer> covers the different kinds of popup.
  template <typename T>
  static int count(engine::Node* parent) {
    int n = 0;
    for (const auto& child : parent->getChildren())
      if (dynamic_cast<T*>(child.get())) ++n;
    return n;
  }
  // Every popup over a screen (its direct children).
  static int popups(engine::Node* screen) { return count<PopupLayer>(screen); }
  template <typename T>
  RefPtr<T> show(RefPtr<T> screen) {
    // A null screen passes through unchanged, so the test's own ASSERT reports it.
    if (screen) scene->addChild(screen);
    return screen;
  }
  // The game screen for `level`, run until its intro is over and it takes moves.
  GameScene* playLevel(int level) {
    director().replaceScene(GameScene::createScene(level));
    // This frame carries out the replacement; before it running<GameScene>() would still look in
    // the old scene.
    director().advance(engine::Director::kFrameInterval);
    GameScene* game = running<GameScene>();
    // Both conditions matter: the board must have stopped popping and the screen must accept the
    // back key, or a back() right after this would test the intro instead of play. The wait gives
    // up at its limit of 10.
    if (game) director().advanceUntil([game] { return !game->turn.poping && game->acceptsBack(); }, 10);
    director().advance(3);
    return game;
  }
  int startAds(const char* key) const {
    int n = 0;
    // The key is the text "true" or "false" itself, looked up as a parameter name and not as a
    // value. The tests below expect "true" from a game screen and "false" from a level map.
    // Messages without parameters are skipped before the lookup.
    for (const HostMessage& message : host->messages())
      if (message.name == "startAd" && message.params && message.params->count(key)) ++n;
    return n;
  }

  // Id for the next tap, raised by tapNode.
  int nextTouch = 1;
  ScopedRecordingTransport host;
};

// --- the popup on top first ------------------------------------------------------------------------

enum class Screen { Map, Menu, ChallengeMap };
enum class Popup { Settings, Help, AddHearts, Invite, DailyTasks, LevelDetail };
// One popup on one screen; the name becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct TopFirstCase {
  const char* name;
  Screen screen;
  Popup popup;
};
// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const TopFirstCase& c, std::ostream* os) { *os << c.name; }

class BackOnAPopup : public BackKey, public testing::WithParamInterface<TopFirstCase> {
 protected:
  // The result shares ownership, so the test can still ask the screen for its popups after the
  // back key was handled.
  RefPtr<engine::Node> openScreen(Screen which) {
    switch (which) {
      case Screen::Map: return show(LevelLayer::getLayer());
      case Screen::Menu: return show(MainScene::create());
      case Screen::ChallengeMap: return show(UpLevelLayer::getLayer());
    }
    return nullptr;
  }
  static RefPtr<PopupLayer> makePopup(Popup which) {
    switch (which) {
      case Popup::Settings: return PauseLayer::getLayer();
      case Popup::Help: return HelpLayer::getLayer();
      case Popup::AddHearts: return AddHeartLayer::getLayer();
      case Popup::Invite: return EditBoxDialog::getLayer();
      case Popup::DailyTasks: return CheckinLayer::getLayer();
      // Level 3 lies below the highest level of 20 set in SetUp.
      case Popup::LevelDetail: return LevelDetailLayer::getLayer(3);
    }
    return nullptr;
  }
};

TEST_P(BackOnAPopup, ClosesThePopupAndLeavesTheScreenWhereItWas) {
  const TopFirstCase& c = GetParam();
  RefPtr<engine::Node> screen = openScreen(c.screen);
  ASSERT_TRUE(screen);
  // The level map opens with the daily tasks over it; they are a popup like any other.
  if (c.screen == Screen::Map) {
    ASSERT_EQ(count<CheckinLayer>(screen.get()), 1);
    // The map's own daily tasks are closed first so that the popup under test is alone. For
    // SettingsOnTheMap this back() takes the count from 1 to 0 and the settings raise it to 1
    // again.
    if (c.popup != Popup::DailyTasks) back();
  }
  // With DailyTasksOnTheMap the popup that opened by itself is the one tested, so none is added; a
  // second one would break the count of 1 below.
  if (c.popup != Popup::DailyTasks || c.screen != Screen::Map) {
    RefPtr<PopupLayer> popup = makePopup(c.popup);
    ASSERT_TRUE(popup);
    screen->addChild(popup, 50);
  }
  ASSERT_EQ(popups(screen.get()), 1);

  back();
  EXPECT_EQ(popups(screen.get()), 0) << "the back key closed the popup";
  EXPECT_FALSE(director().isSceneChangePending()) << "and did not leave the screen";
  EXPECT_FALSE(director().isEndRequested()) << "nor quit";

  // With no popup open the back key acts on the screen.
  back();
  // The way out differs by screen: the map asks for another scene, while the menu asks to quit, so
  // either answer passes.
  EXPECT_TRUE(director().isSceneChangePending() || director().isEndRequested());
}

// Pairs are listed by hand, not as a full product of screens and popups.
INSTANTIATE_TEST_SUITE_P(
    Popups, BackOnAPopup,
    testing::Values(TopFirstCase{"DailyTasksOnTheMap", Screen::Map, Popup::DailyTasks},
                    TopFirstCase{"SettingsOnTheMap", Screen::Map, Popup::Settings},
                    TopFirstCase{"HelpOnTheMap", Screen::Map, Popup::Help},
                    TopFirstCase{"AddHeartsOnTheMap", Screen::Map, Popup::AddHearts},
                    TopFirstCase{"LevelDetailOnTheMap", Screen::Map, Popup::LevelDetail},
                    TopFirstCase{"SettingsOnTheMenu", Screen::Menu, Popup::Settings},
                    TopFirstCase{"HelpOnTheMenu", Screen::Menu, Popup::Help},
                    TopFirstCase{"InviteOnTheMenu", Screen::Menu, Popup::Invite},
                    TopFirstCase{"SettingsOnTheChallengeMap", Screen::ChallengeMap, Popup::Settings}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackKey, WithoutAPopupTheMapGoesToTheMenuAndTheMenuQuits) {
  RefPtr<LevelLayer> map = show(LevelLayer::getLayer());
  ASSERT_TRUE(map);
  back();  // the daily tasks
  back();
  // The second back leaves a scene change pending. This frame makes the menu the running screen,
  // so the third back reaches the menu and not the map.
  director().advance(engine::Director::kFrameInterval);
  ASSERT_NE(running<MainScene>(), nullptr);
  back();
  EXPECT_TRUE(director().isEndRequested());
}

// The help has both the higher z order (60 against 50) and the later insertion. The test holds
// references to both popups, so their parents can still be read after they leave the menu.
TEST_F(BackKey, TwoPopupsCloseTopFirst) {
  RefPtr<MainScene> menu = show(MainScene::create());
  ASSERT_TRUE(menu);
  RefPtr<PauseLayer> settings = PauseLayer::getLayer();
  RefPtr<HelpLayer> help = HelpLayer::getLayer();
  menu->addChild(settings, 50);
  menu->addChild(help, 60);
  back();
  EXPECT_EQ(help->getParent(), nullptr);
  EXPECT_EQ(settings->getParent(), menu.get());
  back();
  EXPECT_EQ(settings->getParent(), nullptr);
  // Two presses were used up by two popups, so none reached the menu, where it would have quit.
  EXPECT_FALSE(director().isEndRequested());
}

// --- one settings popup during play ----------------------------------------------------------------

TEST_F(BackKey, DuringPlayOpensTheSettingsOnceAndASecondBackClosesThem) {
  GameScene* game = playLevel(12);
  ASSERT_NE(game, nullptr);
  back();
  EXPECT_EQ(count<PauseLayer>(game), 1);
  back();
  EXPECT_EQ(count<PauseLayer>(game), 0) << "the second back closes the popup instead of stacking another";
  // Starting from no popup, three presses open, close and open the settings again, so one is left
  // at the end.
  back();
  back();
  back();
  EXPECT_EQ(count<PauseLayer>(game), 1);
}

TEST_F(BackKey, HelpFromTheGamesSettingsDrawsAboveTheBarsAndBackClosesIt) {
  GameScene* game = playLevel(12);
  ASSERT_NE(game, nullptr);
  back();
  PauseLayer* settings = nullptr;
  for (const auto& child : game->getChildren())
    if (auto* found = dynamic_cast<PauseLayer*>(child.get())) settings = found;
  ASSERT_NE(settings, nullptr);
  // The tap goes through the settings' real button, which must remove the settings and add the
  // help to the same game screen.
  tapNode(settings->getButtonByTag(PauseLayer::kHelp));
  HelpLayer* help = nullptr;
  for (const auto& child : game->getChildren())
    if (auto* found = dynamic_cast<HelpLayer*>(child.get())) help = found;
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(count<PauseLayer>(game), 0) << "help takes the settings' place";
  // Both bars are children of the game screen like the help, so their local z orders can be
  // compared directly.
  for (const engine::Node* bar : {game->display.layerTop, game->display.layerBottom}) {
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(help->getLocalZOrder(), bar->getLocalZOrder()) << "the bars would cover the card and its button";
  }
  // Closing the help leads back to the game; the settings it replaced do not return.
  back();
  EXPECT_EQ(count<HelpLayer>(game), 0);
  EXPECT_EQ(count<PauseLayer>(game), 0);
}

// --- buttons that leave a screen act once ----------------------------------------------------------

TEST_F(BackKey, NextPressedTwiceOpensTheNextLevelOnce) {
  GameData* data = GameData::getInstance();
  data->setMaxLevel(5);
  // The first tap moves the current level from 3 to 4. The second comes while the scene change is
  // still pending and must leave it at 4, with a single "next" event.
  data->setCurrentLevel(3);
  RefPtr<GameWinLayer> won = GameWinLayer::getLayer(2);
  ASSERT_TRUE(won);
  scene->addChild(won);
  tapNode(won->getButtonByTag(GameWinLayer::kNext));
  tapNode(won->getButtonByTag(GameWinLayer::kNext));
  EXPECT_EQ(data->getCurrentLevel(), 4) << "level 5 is not open yet";
  director().advance(engine::Director::kFrameInterval);
  EXPECT_NE(running<GameScene>(), nullptr);
  EXPECT_EQ(eventTypes("game_win_click"), (std::vector<std::string>{"next"}));
}

// A null event means the case makes no check on game_win_click.
struct LeaveCase {
  const char* name;
  int tag;
  bool won;  // the won popup, else the failed one
  const char* event;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingButtons : public BackKey, public testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingButtons, ActOnceBeforeTheSceneChanges) {
  const LeaveCase& c = GetParam();
  GameData::getInstance()->setCurrentLevel(3);
  RefPtr<PopupLayer> popup;
  if (c.won)
    popup = GameWinLayer::getLayer(2);
  else
    popup = GameFailLayer::getLayer();
  ASSERT_TRUE(popup);
  scene->addChild(popup);
  tapNode(popup->getButtonByTag(c.tag));
  EXPECT_TRUE(director().isSceneChangePending());
  tapNode(popup->getButtonByTag(c.tag));
  // After two taps the back key is tried as a third way out. On the won popup it is the map
  // button, so without a guard it would add a click event or build another map.
  back();
  if (c.event) {
    EXPECT_EQ(eventTypes("game_win_click"), (std::vector<std::string>{c.event}));
  }
  // A map built for each press would have asked for its advert each time.
  director().advance(engine::Director::kFrameInterval);
  // The limit is at most one and not exactly one, because a case need not build both a map and a
  // game screen.
  EXPECT_LE(startAds("false"), 1);
  EXPECT_LE(startAds("true"), 1);
}

INSTANTIATE_TEST_SUITE_P(Popups, LeavingButtons,
                         testing::Values(LeaveCase{"WonReplay", GameWinLayer::kReplay, true, "replay"},
                                         LeaveCase{"WonMap", GameWinLayer::kMap, true, nullptr},
                                         LeaveCase{"FailedRetry", GameFailLayer::kRetry, false, nullptr},
                                         LeaveCase{"FailedMap", GameFailLayer::kMap, false, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Back on the won or the failed popup is its map button: the level map follows, once.
TEST_F(BackKey, OnTheWonAndTheFailedPopupGoesToTheMap) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "failed");
    GameData::getInstance()->setCurrentLevel(3);
    // The explicit conversion gives both arms of the conditional the same type, since the two
    // getLayer calls return different ones.
    RefPtr<PopupLayer> popup = won ? RefPtr<PopupLayer>(GameWinLayer::getLayer(2)) : GameFailLayer::getLayer();
    ASSERT_TRUE(popup);
    scene->addChild(popup);
    back();
    EXPECT_TRUE(director().isSceneChangePending());
    // Pressed again before the frame, while the change to the map is still pending.
    back();
    EXPECT_NE(screenAfterFrame<LevelLayer>(), nullptr);
    EXPECT_EQ(GameData::getInstance()->getCurrentLevel(), 3) << "the map, not the next level";
    // The first round replaced the scene, so the second round must put its popup on the one now
    // running.
    scene = director().getRunningScene();
  }
}

TEST_F(BackKey, StartPressedTwiceBuildsOneGameScreen) {
  RefPtr<LevelLayer> map = show(LevelLayer::getLayer());
  ASSERT_TRUE(map);
  // Without this the daily tasks would lie over the map together with the level popup.
  back();  // the daily tasks
  RefPtr<LevelDetailLayer> detail = LevelDetailLayer::getLayer(3);
  ASSERT_TRUE(detail);
  map->addChild(detail);
  tapNode(detail->getButtonByTag(LevelDetailLayer::kStart));
  tapNode(detail->getButtonByTag(LevelDetailLayer::kStart));
  // No frame has passed yet: the game screen is built during the press itself, so a second build
  // would already show in the count.
  EXPECT_EQ(startAds("true"), 1) << "each game screen asks for its advert as it is built";
}

TEST_F(BackKey, TheMenusStartPressedTwiceBuildsOneMap) {
  RefPtr<MainScene> menu = show(MainScene::create());
  ASSERT_TRUE(menu);
  // The button is a child of the screen's menu node and not of the screen, so it is looked up
  // there by tag.
  engine::Node* start = menu->getMenu()->getChildByTag(MainScene::kStart);
  tapNode(start);
  tapNode(start);
  EXPECT_EQ(startAds("false"), 1) << "each map asks for its advert as it is built";
}

// --- the tutorial below a popup ----------------------------------------------------------------------

TEST_F(BackKey, SettingsDuringATutorialStepDrawAboveItAndClosingBringsTheStepBack) {
  GameData* data = GameData::getInstance();
  // Replaces the values from SetUp and must come before playLevel, so that level 1 starts as it
  // does for a new player.
  data->setMaxLevel(1);
  data->setGuideLevel(0);
  GameScene* game = playLevel(1);
  ASSERT_NE(game, nullptr);
  // The guide is not there as soon as the level takes moves, so the test waits for it, up to a
  // limit of 15.
  director().advanceUntil([game] { return game->display.guideLayer != nullptr; }, 15);
  GuideLayer* guide = game->display.guideLayer;
  ASSERT_NE(guide, nullptr);
  ASSERT_TRUE(guide->isVisible());
  // Kept so that the end of the test can tell a step that was resumed from one that restarted or
  // moved on.
  const int step = guide->getStep();

  back();
  // A count of exactly one guarantees that the loop below finds the popup, so settings is not null
  // when it is used.
  ASSERT_EQ(count<PauseLayer>(game), 1);
  PauseLayer* settings = nullptr;
  for (const auto& child : game->getChildren())
    if (auto* found = dynamic_cast<PauseLayer*>(child.get())) settings = found;
  EXPECT_GT(settings->getLocalZOrder(), guide->getLocalZOrder()) << "the popup draws over the darkening and hand";
  // The popup takes the touch before the guide: its close button works over the darkened screen.
  tapNode(settings->getButtonByTag(PauseLayer::kClose));
  EXPECT_EQ(count<PauseLayer>(game), 0);
  EXPECT_TRUE(guide->isVisible());
  EXPECT_TRUE(guide->isActive());
  EXPECT_EQ(guide->getStep(), step) << "the step is as it was";
  EXPECT_TRUE(guide->hand->isVisible());
}

}  // namespace
