// The quit / continue popup on the real layout: its two faces, the goal rows read from LevelState,
// and five more moves bought at the price it shows.
#include <gtest/gtest.h>

#include "coins/NoCoinsLayout.h"
#include "engine/Sprite.h"
#include "board/FinishTestSupport.h"
#include "popups/ResultPopupFixture.h"
#include "popups/GameBackLayer.h"
#include "progress/GameData.h"
#include "services/LocalizedText.h"
#include "screens/LevelLayer.h"
#include "services/TextFormat.h"

using engine::RefPtr;

namespace {

// Tests the quit and continue popup from two sides. GameBackFaces fills a LevelState by hand,
// opens the popup on it and reads the labels, rows and ticks; after changing the state it opens a
// new popup. GameBackOffer plays a real level, brings it to its end and presses buttons, then
// checks coins, moves, reports and the outcome. The helpers find a row's parts by tag.
bool ticked(engine::Node* row, int tag) {
  auto* check = dynamic_cast<engine::Sprite*>(row->getChildByTag(tag));
  if (!check) return false;
  auto& frames = engine::SpriteFrameCache::getInstance();
  // With the frame in the cache the sprite must show exactly that frame; without it the texture's
  // file name decides. The check thus works for packed and for loose images.
  if (frames.hasFrame("images/icon_checked.png"))
    return check->getSpriteFrame() == frames.getSpriteFrameByName("images/icon_checked.png");
  return check->getTexture() && check->getTexture()->getPath().find("icon_checked") != std::string::npos;
}

std::string textAt(engine::Node* row, int tag) {
  auto* label = dynamic_cast<engine::Label*>(row->getChildByTag(tag));
  // A missing label gives a text no row shows, so it cannot be mistaken for an empty label.
  return label ? label->getString() : "<none>";
}

// A popup over a plain layer, for the faces that need no game screen.
class GameBackFaces : public popuptest::GameResultFixture {
 protected:
  RefPtr<GameBackLayer> open(int reason) {
    // The popup is given the address of the fixture's state, so the fields a test needs are set
    // before this call.
    RefPtr<GameBackLayer> popup = GameBackLayer::getLayer(reason, &state);
    if (popup) scene->addChild(popup);
    return popup;
  }
  // GoogleTest builds a new fixture for each test, so values set in one test do not reach the
  // next.
  LevelState state;
};

TEST_F(GameBackFaces, BackPressedHidesTheOfferAndAsksToQuit) {
  state.levelType = 1;
  state.score = 640;
  // The label shows the score against the one-star score, here 640/1000.
  state.oneStarScore = 1000;
  RefPtr<GameBackLayer> popup = open(GameBackLayer::kBackPressed);
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->getAddFiveIcon()->isVisible());
  EXPECT_EQ(popup->getTitleLabel()->getString(), LocalizedText("game_sure_quit"));
  EXPECT_EQ(popup->getButtonByTag(GameBackLayer::kContinue)->getTitleForState(engine::ControlState::Normal),
            LocalizedText("game_continue"));
  EXPECT_EQ(popup->getTargetScoreLabel()->getString(), LocalizedText("game_target_score") + ": 640/1000");
  // Fails if even one of the three goal rows is visible, since a score level has none of those
  // goals.
  EXPECT_FALSE(popup->getIceRow()->isVisible() || popup->getFruitRows()->isVisible() ||
               popup->getCollectRows()->isVisible());
}

TEST_F(GameBackFaces, OutOfMovesShowsTheOfferAtItsPriceSayingWhatItGives) {
  const struct {
    int levelType;
    const char* offerKey;
    bool movesBadge;
  } cases[] = {{LevelItem::kPassScore, "game_continue_coins", true},
               {LevelItem::kPassTime, "game_continue_time_coins", false}};
  for (const auto& c : cases) {
    state.levelType = c.levelType;
    // The price starts at 15 and rises by 5 for each earlier purchase: two purchases give 15 + 2 *
    // 5 = 25, the number expected in the button text below.
    state.extraCount = 2;
    RefPtr<GameBackLayer> popup = open(GameBackLayer::kOutOfMoves);
    EXPECT_EQ(popup->getAddFiveIcon()->isVisible(), c.movesBadge) << c.offerKey;
    EXPECT_EQ(popup->getTitleLabel()->getString(), LocalizedText("game_unfinish"));
    EXPECT_EQ(popup->getButtonByTag(GameBackLayer::kContinue)->getTitleForState(engine::ControlState::Normal),
              formatText(LocalizedText(c.offerKey), 25));
  }
  // The checks above build the expected text from the same localized string as the popup. This one
  // pins the finished wording, so a wrong string or a misplaced number is noticed.
  EXPECT_EQ(formatText(LocalizedText("game_continue_time_coins"), 15), "+10 s for 15");
}

TEST_F(GameBackFaces, IceAndFruitRowsTickTheGoalsMet) {
  state.levelType = 2;
  state.iceCleared = 5;
  state.iceTotal = 5;
  RefPtr<GameBackLayer> done = open(GameBackLayer::kOutOfMoves);
  ASSERT_TRUE(done->getIceRow()->isVisible());
  EXPECT_EQ(textAt(done->getIceRow(), 0), "5/5");
  EXPECT_TRUE(ticked(done->getIceRow(), 10));
  // The same goal with 3 of 5 done goes to a second popup: its text must read 3/5 and its tick
  // must be off.
  state.iceCleared = 3;
  RefPtr<GameBackLayer> left = open(GameBackLayer::kOutOfMoves);
  EXPECT_EQ(textAt(left->getIceRow(), 0), "3/5");
  EXPECT_FALSE(ticked(left->getIceRow(), 10));

  state.levelType = 3;
  // The two kinds of fruit are judged apart: 2 of 2 is ticked under tag 10, while 1 of 3 is not
  // under tag 11.
  state.fruitADone = 2;
  state.fruitATotal = 2;
  state.fruitBDone = 1;
  state.fruitBTotal = 3;
  RefPtr<GameBackLayer> fruit = open(GameBackLayer::kOutOfMoves);
  EXPECT_EQ(textAt(fruit->getFruitRows(), 0), "2/2");
  EXPECT_EQ(textAt(fruit->getFruitRows(), 1), "1/3");
  EXPECT_TRUE(ticked(fruit->getFruitRows(), 10));
  EXPECT_FALSE(ticked(fruit->getFruitRows(), 11));
}

TEST_F(GameBackFaces, CollectRowsShowTwoTargetsAtHalfScaleOverCollectedAsZeroAndHideTheThird) {
  state.levelType = 5;
  state.targetCount = 2;
  // Entry 0 still needs 4. Entry 1 is at -3, three more than asked for, which must show as 0 and
  // count as met.
  state.targetLeft = {4, -3, 0, 0};
  state.targetCode = {2, 77, 0, 0};
  RefPtr<GameBackLayer> popup = open(GameBackLayer::kOutOfMoves);
  engine::Node* rows = popup->getCollectRows();
  ASSERT_TRUE(rows->isVisible());
  for (int i = 0; i < 2; ++i) {
    // Row i keeps its picture at tag 2i, its text at 2i + 1 and its tick at 10 + i, so the second
    // row uses 2, 3 and 11.
    auto* picture = dynamic_cast<engine::Sprite*>(rows->getChildByTag(2 * i));
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getScale(), 0.5f);
    // The picture's file name is made from the target code: 2 gives candy2.png and 77 gives
    // candy77.png.
    EXPECT_NE(picture->getTexture()->getPath().find(i == 0 ? "candy2.png" : "candy77.png"), std::string::npos);
  }
  EXPECT_EQ(textAt(rows, 1), "4");
  EXPECT_FALSE(ticked(rows, 10));
  EXPECT_EQ(textAt(rows, 3), "0") << "over-collected shows 0";
  EXPECT_TRUE(ticked(rows, 11));
  // With a targetCount of 2 the third row's parts still exist but are hidden.
  for (int tag : {4, 5, 12}) EXPECT_FALSE(rows->getChildByTag(tag)->isVisible()) << "row 2, tag " << tag;
}

// The continue offer over a real game screen.
class GameBackOffer : public finishtest::FinishFixture {
 protected:
  // Sets score and moves by hand and has the level judged at once, so no drags are needed. The
  // result is null when no such popup opened.
  GameBackLayer* runOutOfMoves() {
    screen->goals.setScore(100);
    screen->goals.setMovesLeft(0);
    screen->judgeFinish();
    return popup<GameBackLayer>();
  }
  // Goes straight to the popup's handler, so the button's position and the touch path play no
  // part.
  static void press(PopupLayer* p, int tag) {
    p->onButtonClicked(p->getButtonByTag(tag), engine::ControlEvent::TouchUpInside);
  }
};

TEST_F(GameBackOffer, BuyingChargesThePriceShownAndTheNextOfferCostsFiveMore) {
  GameData* data = GameData::getInstance();
  // Covers both purchases: 40 - 15 = 25 after the first and 25 - 20 = 5 after the second.
  data->setCoinsCount(40);
  ASSERT_TRUE(play(12, 1, 20));
  GameBackLayer* offer = runOutOfMoves();
  ASSERT_NE(offer, nullptr);
  press(offer, GameBackLayer::kContinue);
  EXPECT_EQ(data->getCoinsCount(), 25);
  EXPECT_EQ(screen->goals.leftStep, 5);
  // Buying takes the level back into play, which is what lets it run out of moves a second time
  // below.
  EXPECT_FALSE(screen->outcome.finished);
  EXPECT_EQ(popup<GameBackLayer>(), nullptr) << "the offer closes";

  // The first popup is gone, so the pointer must be fetched again before it is used.
  offer = runOutOfMoves();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->getButtonByTag(GameBackLayer::kContinue)->getTitleForState(engine::ControlState::Normal),
            formatText(LocalizedText("game_continue_coins"), 20));
  press(offer, GameBackLayer::kContinue);
  EXPECT_EQ(data->getCoinsCount(), 5);
  EXPECT_EQ(screen->goals.extraCount, 2);
  std::vector<std::string> items;
  // Keeps the lines that start with one of the two prefixes, in their order, so other reports do
  // not disturb the comparison. Each purchase must be followed by its use.
  for (const std::string& line : reports())
    if (line.rfind("onPurchase", 0) == 0 || line.rfind("onUse", 0) == 0) items.push_back(line);
  EXPECT_EQ(items, (std::vector<std::string>{"onPurchase plus5 15", "onUse plus5", "onPurchase plus5 20", "onUse plus5"}));
}

TEST_F(GameBackOffer, TooFewCoinsChargesNothingAndOpensTheNoCoinsPromptAboveTheOffer) {
  GameData* data = GameData::getInstance();
  // One coin short of the first price of 15.
  data->setCoinsCount(14);
  ASSERT_TRUE(play(12, 1, 20));
  GameBackLayer* offer = runOutOfMoves();
  ASSERT_NE(offer, nullptr);
  press(offer, GameBackLayer::kContinue);
  EXPECT_EQ(data->getCoinsCount(), 14);
  EXPECT_EQ(screen->goals.leftStep, 0);
  // The prompt hands over to the coin shop as soon as it is shown; whichever is up, it sits above.
  ASSERT_GE(popups().size(), 2u);
  EXPECT_EQ(popups()[0], offer) << "the offer stays beneath";
  EXPECT_EQ(popups()[0]->getParent(), screen);
  // A refused purchase is reported as confirm_no; the time level test below gets confirm_yes for a
  // paid one.
  EXPECT_EQ(eventParams("add_five_step"), (AnalyticsParams{{"type", "confirm_no"}}));
}

TEST_F(GameBackOffer, TimeLevelBuysTenSeconds) {
  GameData::getInstance()->setCoinsCount(15);
  ASSERT_TRUE(play(12, 4, 20));
  screen->goals.setSecondsLeft(1);
  // Runs just past the last second, so the level's own clock opens the offer and judgeFinish is
  // not called by hand.
  engine::Director::getInstance().advance(1.05);
  GameBackLayer* offer = popup<GameBackLayer>();
  ASSERT_NE(offer, nullptr);
  press(offer, GameBackLayer::kContinue);
  EXPECT_EQ(screen->goals.lefttime, 10);
  // On a time level the purchase adds seconds, and the 20 moves stay untouched.
  EXPECT_EQ(screen->goals.leftStep, 20);
  EXPECT_EQ(eventParams("add_five_step"), (AnalyticsParams{{"type", "confirm_yes"}}));
}

TEST_F(GameBackOffer, LeavingGoesStraightToTheMapWithoutAFailedPopup) {
  ASSERT_TRUE(play(12, 1, 20));
  GameBackLayer* offer = runOutOfMoves();
  ASSERT_NE(offer, nullptr);
  press(offer, GameBackLayer::kLeave);
  EXPECT_TRUE(popups().empty());
  // The popup closes at once, but the map becomes the running scene with this frame.
  engine::Director::getInstance().advance(engine::Director::kFrameInterval);
  engine::Scene* running = engine::Director::getInstance().getRunningScene();
  ASSERT_TRUE(running && !running->getChildren().empty());
  EXPECT_NE(dynamic_cast<LevelLayer*>(running->getChildren()[0].get()), nullptr);
}

TEST_F(GameBackOffer, QuitDuringPlayEndsTheLevelOnceAsLost) {
  ASSERT_TRUE(play(12, 1, 20));
  // Set by hand because the test makes no drag.
  screen->turn.setLevelStarted(true);
  // A high score makes sure that the loss below comes from giving up and not from missing a
  // target.
  screen->goals.setScore(5000);
  screen->onBack();
  GameBackLayer* quit = popup<GameBackLayer>();
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->getOpenReason(), GameBackLayer::kBackPressed);
  press(quit, GameBackLayer::kGiveUp);
  EXPECT_TRUE(screen->outcome.finished);
  EXPECT_FALSE(screen->outcome.levelWon) << "giving up is a loss whatever the score";
  screen->onBack();
  EXPECT_TRUE(popups().empty()) << "no second quit popup once decided";
}

}  // namespace
