// The challenge mode's popups on the real assets: the won and failed results that end a
// challenge, the won popup's share reward, and the lock and end-of-levels messages.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "challenge/ChallengeFixture.h"
#include "challenge/GameFailUpLayer.h"
#include "challenge/GameWinUpLayer.h"
#include "challenge/NoMoreLevelLayer.h"
#include "challenge/UpLevelLayer.h"
#include "challenge/UpModeLockLayer.h"
#include "engine/Sprite.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/ShareCallback.h"
#include "services/TextFormat.h"
#include "support/StarLook.h"

using engine::RefPtr;

namespace {

// Builds each popup through its getLayer factory, attaches it to the fixture's scene and works it
// by calling onButtonClicked directly, so no touch has to hit a button. The tests share
// process-wide state, GameData and g_ShareCallbacks, and check what a press leaves there as well
// as whether the popup still has a parent. Since show returns a bare pointer, a test that closes
// its popup first takes a RefPtr to read it afterwards. Where a press changes the screen,
// screenAfterFrame must run before the new map can be examined.
class ChallengePopups : public challengetest::ChallengeFixture {
 protected:
  // Passes a null popup through, so the caller's ASSERT_NE reports a failed factory. The result
  // does not own the popup: once this returns, the scene's reference keeps it alive.
  template <typename T>
  T* show(RefPtr<T> popup) {
    if (popup) scene->addChild(popup);
    return popup.get();
  }
  // ASSERT_NE leaves only this helper, not the test that called it; with a missing button the test
  // goes on to its own checks with nothing pressed.
  static void press(PopupLayer* popup, int tag) {
    engine::ControlButton* button = popup->getButtonByTag(tag);
    ASSERT_NE(button, nullptr) << "button " << tag;
    popup->onButtonClicked(button, engine::ControlEvent::TouchUpInside);
  }
  static int litStars(engine::Node* starLayer) {
    int lit = 0;
    for (int i = 0; i < 3; ++i) lit += testsupport::showsLitStar(testsupport::starAt(starLayer, i));
    return lit;
  }
};

// --- won -------------------------------------------------------------------------------------

TEST_F(ChallengePopups, WonShowsNoScoreAndOneStarWhateverWasReached) {
  GameData* data = GameData::getInstance();
  data->setCurrentLevel(9);
  const LevelItem* item = data->getLevelItem(9);
  ASSERT_NE(item, nullptr);
  // Twice the three-star score on the normal level is the bait: a popup that read it would show a
  // score and three stars, while the checks below want 0 and a single star.
  data->setLevelMaxScore(9, item->getThreeStarScore() * 2);
  GameWinUpLayer* won = show(GameWinUpLayer::getLayer(3));
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->getTitleLabel()->getString(), LocalizedText("up_win_title"));
  EXPECT_EQ(won->getLevelLabel()->getString(), LocalizedText("up_win_level"));
  EXPECT_EQ(won->getScoreLabel()->getString(), LocalizedText("game_score") + ": 0");
  // The 3 is the argument given to getLayer above, not a value from GameData.
  EXPECT_EQ(won->getCoinsLabel()->getString(), LocalizedText("game_get_coins") + ": 3");
  EXPECT_EQ(litStars(won->getStarLayer()), 0) << "the star waits 0.3 s";
  // 1.5 s covers the 0.3 s wait and leaves 1.2 s for the star to appear.
  engine::Director::getInstance().advance(1.5);
  EXPECT_EQ(litStars(won->getStarLayer()), 1);
  engine::ControlButton* replay = won->getButtonByTag(GameWinUpLayer::kReplay);
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(replay->getTitleForState(engine::ControlState::Normal), LocalizedText("game_win_play_again"));
}

struct ResultCase {
  const char* name;
  bool won;
  int tag;
  // True when the press itself takes the popup off the scene, before another frame runs.
  bool closesFirst;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class ChallengeResult : public ChallengePopups, public testing::WithParamInterface<ResultCase> {};

TEST_P(ChallengeResult, EndsTheChallengeOnTheChallengeMap) {
  const ResultCase& c = GetParam();
  GameData* data = GameData::getInstance();
  data->setUpCurrentLevelTmp(23);
  data->setUpLevel(4);
  data->setUpStatus(2);  // a loss stored "went down" before its popup opened
  PopupLayer* popup = c.won ? static_cast<PopupLayer*>(show(GameWinUpLayer::getLayer(2)))
                            : static_cast<PopupLayer*>(show(GameFailUpLayer::getLayer()));
  ASSERT_NE(popup, nullptr);
  // The two close cases detach the popup during the press, which could free it before getParent is
  // read below.
  RefPtr<PopupLayer> keep(popup);
  press(popup, c.tag);
  EXPECT_EQ(popup->getParent() == nullptr, c.closesFirst);
  EXPECT_EQ(data->getUpCurrentLevelTmp(), -1);
  // The status was 2 before the popup opened, so a win has to overwrite it with 1, while a loss
  // leaves the 2 in place.
  EXPECT_EQ(data->getUpStatus(), c.won ? 1 : 2);
  UpLevelLayer* map = screenAfterFrame<UpLevelLayer>();
  ASSERT_NE(map, nullptr);
  if (c.won) {
    EXPECT_GT(map->getTitleLabel()->getNumberOfRunningActions(), 0u) << "the title climbs";
  }
}

INSTANTIATE_TEST_SUITE_P(Challenge, ChallengeResult,
                         testing::Values(ResultCase{"WonClose", true, GameWinUpLayer::kCloseToMap, true},
                                         ResultCase{"WonToMap", true, GameWinUpLayer::kMap, false},
                                         ResultCase{"LostClose", false, GameFailUpLayer::kCloseToMap, true},
                                         ResultCase{"LostToMap", false, GameFailUpLayer::kMap, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChallengePopups, WonReplayButtonDoesNothing) {
  GameData* data = GameData::getInstance();
  // Any value other than -1 would do: ending the challenge resets it to -1, so finding 23 again
  // shows that the challenge is still open.
  data->setUpCurrentLevelTmp(23);
  GameWinUpLayer* won = show(GameWinUpLayer::getLayer(2));
  ASSERT_NE(won, nullptr);
  press(won, GameWinUpLayer::kReplay);
  EXPECT_EQ(won->getParent(), scene.get());
  EXPECT_EQ(data->getUpCurrentLevelTmp(), 23);
}

TEST_F(ChallengePopups, LostShowsItsTextsAndOffersNoRetry) {
  GameFailUpLayer* lost = show(GameFailUpLayer::getLayer());
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->getTitleLabel()->getString(), LocalizedText("up_fail_title"));
  EXPECT_EQ(lost->getLevelLabel()->getString(), LocalizedText("up_fail_level"));
  // The two are the close and map buttons pressed in the Lost cases above; a retry button would
  // make three.
  EXPECT_EQ(lost->getButtons().size(), 2u);
}

TEST_F(ChallengePopups, ShareWhileWonPaysThreeCoinsOncePerNormalLevel) {
  GameData* data = GameData::getInstance();
  data->setCurrentLevel(14);
  data->setCoinsCount(10);
  GameWinUpLayer* won = show(GameWinUpLayer::getLayer(1));
  ASSERT_NE(won, nullptr);
  EXPECT_TRUE(g_ShareCallbacks.contains(won));
  // A code other than kShareSucceeded must neither pay nor use up the level's one reward, since
  // the success that follows still has to pay.
  g_ShareCallbacks.notifyShared(HostBridge::kShareSucceeded - 1, "cancelled");
  EXPECT_EQ(data->getCoinsCount(), 10) << "a failed share pays nothing";
  g_ShareCallbacks.notifyShared(HostBridge::kShareSucceeded, "ok");
  g_ShareCallbacks.notifyShared(HostBridge::kShareSucceeded, "ok");
  // 10 + 3 = 13: the second success finds level 14 already marked as shared and adds nothing.
  EXPECT_EQ(data->getCoinsCount(), 13);
  EXPECT_TRUE(data->isLevelShared(14));
  ASSERT_EQ(analytics->named("onReward").size(), 1u);

  // Converted to the base pointer while the popup is alive. After the reset below it is only an
  // address to look up and must not be dereferenced.
  const ShareCallback* listener = won;
  // Keeps the popup alive while close runs; the reset then drops this last reference held by the
  // test, so the list is checked after the popup has gone.
  RefPtr<GameWinUpLayer> keep(won);
  won->close();
  keep.reset();
  EXPECT_FALSE(g_ShareCallbacks.contains(listener)) << "a closed popup leaves the list";
}

// --- messages --------------------------------------------------------------------------------

struct MessageCase {
  const char* name;
  const char* textKey;  // "" = created without a text
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ChallengeMessage : public ChallengePopups, public testing::WithParamInterface<MessageCase> {};

TEST_P(ChallengeMessage, ShowsTheGivenTextOrTheOpeningLevel) {
  // The first character decides: an empty key gives an empty text without a look-up in the
  // localized strings.
  const std::string given = *GetParam().textKey ? LocalizedText(GetParam().textKey) : std::string();
  // Without a text both popups fall back to the same sentence, with the opening level 50 filled
  // in.
  const std::string expected = given.empty() ? formatText(LocalizedText("level_up_limit"), 50) : given;
  UpModeLockLayer* lock = show(UpModeLockLayer::getLayer(given));
  NoMoreLevelLayer* noMore = show(NoMoreLevelLayer::getLayer(given));
  ASSERT_NE(lock, nullptr);
  ASSERT_NE(noMore, nullptr);
  EXPECT_EQ(lock->getContentLabel()->getString(), expected);
  EXPECT_EQ(noMore->getContentLabel()->getString(), expected);
}

INSTANTIATE_TEST_SUITE_P(Challenge, ChallengeMessage,
                         testing::Values(MessageCase{"NoText", ""}, MessageCase{"LockText", "up_level_up_limit"},
                                         MessageCase{"EndOfLevelsText", "level_not_open_up"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChallengePopups, LockClosesOnItsButton) {
  UpModeLockLayer* lock = show(UpModeLockLayer::getLayer("x"));
  ASSERT_NE(lock, nullptr);
  RefPtr<UpModeLockLayer> keep(lock);
  press(lock, 0);
  EXPECT_EQ(lock->getParent(), nullptr);
}

TEST_F(ChallengePopups, EndOfLevelsClosesOrGoesToTheChallengeMapAtRest) {
  GameData* data = GameData::getInstance();
  // A leftover 2 tells the two buttons apart: closing keeps it, going to the challenge map resets
  // it to 0.
  data->setUpStatus(2);
  NoMoreLevelLayer* noMore = show(NoMoreLevelLayer::getLayer(LocalizedText("level_not_open_up")));
  ASSERT_NE(noMore, nullptr);
  RefPtr<NoMoreLevelLayer> keep(noMore);
  press(noMore, NoMoreLevelLayer::kClose);
  EXPECT_EQ(noMore->getParent(), nullptr);
  EXPECT_EQ(data->getUpStatus(), 2);

  NoMoreLevelLayer* again = show(NoMoreLevelLayer::getLayer(""));
  ASSERT_NE(again, nullptr);
  RefPtr<NoMoreLevelLayer> keepAgain(again);
  press(again, NoMoreLevelLayer::kChallenge);
  EXPECT_EQ(again->getParent(), nullptr);
  EXPECT_EQ(data->getUpStatus(), 0);
  UpLevelLayer* map = screenAfterFrame<UpLevelLayer>();
  ASSERT_NE(map, nullptr);
  // With status 0 the title stands still; after a win, status 1 sets it moving on the same map.
  EXPECT_EQ(map->getTitleLabel()->getNumberOfRunningActions(), 0u);
}

}  // namespace
