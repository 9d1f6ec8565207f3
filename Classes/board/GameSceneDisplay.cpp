// GameScene display: the screen's preparation, the moves or clock, score and stars, coins, the goal
// panel, the floating score labels, the slide-in and the goal banner that opens every level.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <typeinfo>

#include "board/GameScene.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "progress/GameData.h"
#include "popups/GameBackLayer.h"
#include "popups/PauseLayer.h"
#include "challenge/UpLevelLayer.h"
#include "screens/LevelLayer.h"
#include "screens/MainScene.h"
#include "services/Analytics.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using namespace engine;

namespace {

constexpr float kBannerFontSize = 16;
constexpr double kSlideSeconds = 0.5;

std::string localized(const std::string& key) { return LocalizedText(key); }

// Only base-ten digits and a leading minus come out, with no grouping, so the result suits
// digit-only label fonts.
std::string decimal(int value) { return std::to_string(value); }

// "done/total", written into one buffer: the goal counters are written again after every piece taken.
std::string fraction(int done, int total) {
  // The longest int, -2147483648, takes 11 characters; two of those and the slash make 23. No
  // terminator is needed because the string is built from the two end pointers.
  char text[2 * 11 + 1];
  // With 11 characters to write into, to_chars cannot run out of room for an int, so only the end
  // pointer is taken and the error code is not looked at.
  char* end = std::to_chars(text, text + 11, done).ptr;
  *end++ = '/';
  end = std::to_chars(end, end + 11, total).ptr;
  return std::string(text, end);
}

// Reads back the text of whichever label kind the node is. A null node or one of another kind
// gives an empty string, since a dynamic_cast on either yields null.
std::string labelText(Node* label) {
  if (auto* ttf = dynamic_cast<Label*>(label)) return ttf->getString();
  if (auto* bm = dynamic_cast<LabelBMFont*>(label)) return bm->getString();
  if (auto* atlas = dynamic_cast<LabelAtlas*>(label)) return atlas->getString();
  return {};
}

}  // namespace

// A null label is ignored, which lets callers pass the result of getChildByTag straight in. A node
// that is no kind of label is left as it is.
void GameScene::setLabelText(Node* label, const std::string& text) {
  if (!label) return;
  // The score and counters change many times a move: their exact kinds are told apart without walking
  // the class tree (a failed dynamic_cast does); a kind derived from one of them still goes below.
  const std::type_info& kind = typeid(*label);
  // The static_cast holds only because typeid has just matched the exact class; a derived kind
  // fails all three tests and reaches the casts below.
  if (kind == typeid(LabelBMFont)) return static_cast<LabelBMFont*>(label)->setString(text);
  if (kind == typeid(Label)) return static_cast<Label*>(label)->setString(text);
  if (kind == typeid(LabelAtlas)) return static_cast<LabelAtlas*>(label)->setString(text);
  if (auto* ttf = dynamic_cast<Label*>(label)) {
    ttf->setString(text);
  } else if (auto* bm = dynamic_cast<LabelBMFont*>(label)) {
    bm->setString(text);
  } else if (auto* atlas = dynamic_cast<LabelAtlas*>(label)) {
    atlas->setString(text);
  }
}

void GameScene::prepareScreen() {
  HostBridge::sendMessage("startAd", HostParams{{"true", "show"}});
  TouchDispatcher& touches = TouchDispatcher::getInstance();
  touches.addMultiTouchHandler(this);
  // The kept id means a second call adds no second back handler, which would otherwise open two
  // settings popups for one key press.
  if (!m_backKeyId) {
    m_backKeyId = touches.addBackKeyHandler(
        [this]() {
          if (!acceptsBack()) return true;  // a decided level takes no settings popup
          if (RefPtr<PauseLayer> settings = PauseLayer::getLayer()) addChild(settings.get(), kPopupDepth);
          return true;
        },
        this);
  }
  // Each caption starts out holding a text key, which is read and replaced by its translation. Run
  // this once per caption: a second pass would look up the translated text as if it were a key.
  for (Node* caption : {display.lbLabelStep, display.lbLabelScoreTarget}) {
    if (caption) setLabelText(caption, localized(labelText(caption)));
  }
}

// Needs goals.levelItem to be set. It must also come after prepareScreen, which would otherwise
// take the time caption written here for a key.
void GameScene::showLevelRecord() {
  const bool timeLevel = goals.levelItem->getPassType() == LevelItem::kPassTime;
  if (display.lbLeftStep) setLabelText(display.lbLeftStep, timeLevel ? "02:00" : decimal(goals.leftStep));
  // Above the clock of a time level the caption names time, not moves.
  if (display.lbLabelStep && timeLevel) setLabelText(display.lbLabelStep, localized("game_label_time"));
  // The listed children stay hidden while m_level is 6 or lower; from 7 on their visibility is not
  // touched here.
  if (m_level <= 6 && display.layerBottom) {
    for (int tag : {1, 2, 3, 11, 12, 13, 14}) {
      if (Node* button = display.layerBottom->getChildByTag(tag)) button->setVisible(false);
    }
  }
}

// Hides all four panels before showing one, so the result does not depend on what was visible
// earlier. Needs goals.levelItem to be set.
void GameScene::showGoalPanel() {
  for (Node* panel : {display.layerTargetScore, display.layerTargetIce, display.layerTargetFruit,
                      display.layerTargetRation}) {
    if (panel) panel->setVisible(false);
  }
  Node* shown = nullptr;
  switch (goals.levelItem->getPassType()) {
    // A time level is won by a score too: the one-star score before the clock runs out.
    case LevelItem::kPassScore:
    case LevelItem::kPassTime: shown = display.layerTargetScore; break;
    case LevelItem::kPassIce: shown = display.layerTargetIce; break;
    case LevelItem::kPassFruit: shown = display.layerTargetFruit; break;
    case LevelItem::kPassCollect: shown = display.layerTargetRation; break;
    default: break;
  }
  if (shown) shown->setVisible(true);
  if (goals.levelItem->getPassType() != LevelItem::kPassCollect || !display.layerTargetRation) return;

  // The level's own count is bounded by the slots the panel has, so the loop below never asks for
  // a collect code past either limit.
  const int targets = std::clamp(goals.levelItem->getCollectTargetCount(), 0, kCollectSlots);
  for (int k = 0; k < kCollectSlots; ++k) {
    // Slot k owns two neighbouring tags: the icon is 2k and its counter 2k + 1, so slot 2 uses 4
    // and 5. updateTargetShow finds the counters by the same rule.
    Node* icon = display.layerTargetRation->getChildByTag(2 * k);
    Node* count = display.layerTargetRation->getChildByTag(2 * k + 1);
    const bool used = k < targets;
    if (icon) icon->setVisible(used);
    if (count) count->setVisible(used);
    if (!used || !icon) continue;
    char picture[64];
    std::snprintf(picture, sizeof picture, "share/target/candy%d.png", goals.levelItem->getCollectCode(k));
    if (auto* sprite = dynamic_cast<Sprite*>(icon)) {
      if (!sprite->initWithFile(picture)) LOG_ERROR("GameScene: target picture %s is missing", picture);
      sprite->setScale(kCollectIconScale);
    }
  }
}

// Puts one hidden label on each playable cell, so that showing a score there needs no new node
// during play. The label's tag is its cell index, which is how it can be found again.
void GameScene::initScoreLabels() {
  char picture[32];
  for (int colour = 1; colour <= cells.colourCount; ++colour) {
    std::snprintf(picture, sizeof picture, "share/score%d.png", colour);
    TextureCache::getInstance().addImage(picture);
  }
  // Resolved once: the labels then find the picture in the texture cache by its path.
  const std::string digits = FileUtils::getInstance().fullPathForFilename("share/score1.png");
  // Without the digits picture no label is made, so code that looks one up by its cell has to
  // accept null.
  if (digits.empty()) return;
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      if (cells.cellMask[cellIndex(x, y)] <= CellMask::kHole) continue;
      // The text is a placeholder on a hidden label. The picture is cut into glyphs 15 wide and 20
      // high, the first of them being the digit 0.
      RefPtr<LabelAtlas> label = LabelAtlas::create("12", digits, 15, 20, U'0');
      if (!label) return;
      label->setAnchorPoint({0.5f, 0.5f});
      label->setPosition(xyToBoxPos(x, y));
      label->setVisible(false);
      display.scoreLayer->addChild(label.get(), 0, cellIndex(x, y));
    }
  }
}

int GameScene::getStars() const { return LevelItem::starsFor(goals.levelItem, goals.score); }

void GameScene::updateScore() {
  if (display.lbScore) setLabelText(display.lbScore, decimal(goals.score));
  if (!display.layerStars) return;
  const int lit = getStars();
  // The score changes often during play: the two pictures are looked up once per screen.
  if (!m_starPictures[0]) {
    // Slot 0 is the unlit picture and slot 1 the lit one. Only slot 0 is tested above, so if it
    // fails to load, both are asked for again at the next score change.
    m_starPictures = {TextureCache::getInstance().addImage("images/xxx1.png"),
                      TextureCache::getInstance().addImage("images/xxx2.png")};
  }
  for (int tag = 0; tag < 3; ++tag) {
    auto* star = dynamic_cast<Sprite*>(display.layerStars->getChildByTag(tag));
    // With two stars earned, tags 0 and 1 take the lit picture and tag 2 the unlit one.
    Texture* picture = m_starPictures[tag < lit ? 1 : 0].get();
    // A star already showing the right picture is skipped, which spares a new sprite frame on most
    // score changes.
    if (star && picture && star->getTexture() != picture) {
      star->setSpriteFrame(SpriteFrame::createWithTexture(picture).get());
    }
  }
}

void GameScene::updateCoins() {
  if (display.lbCoins)
    setLabelText(display.lbCoins,
                 formatText(localized("game_coins"), GameData::getInstance()->getCoinsCount()));
}

void GameScene::updateTargetShow() {
  // This changes the shared goal state, not just the display. With a total of 3 and a count of -1,
  // the panel then reads 3/3 and not 4/3.
  for (int& left : goals.leftFruit) left = std::max(left, 0);
  if (!goals.levelItem) return;
  switch (goals.levelItem->getPassType()) {
    case LevelItem::kPassScore:
    case LevelItem::kPassTime:
      if (display.layerTargetScore)
        setLabelText(display.layerTargetScore->getChildByTag(0), decimal(goals.levelItem->getOneStarScore()));
      break;
    case LevelItem::kPassIce:
      if (display.layerTargetIce) {
        // The panel counts upwards: with 10 in total and 4 left it shows 6/10.
        setLabelText(display.layerTargetIce->getChildByTag(0),
                     fraction(goals.iceTotal - goals.leftJelly, goals.iceTotal));
      }
      break;
    case LevelItem::kPassFruit:
      if (display.layerTargetFruit) {
        // The two kinds have their counters at tags 1 and 3.
        for (int kind = 0; kind < 2; ++kind) {
          setLabelText(
              display.layerTargetFruit->getChildByTag(1 + 2 * kind),
              fraction(goals.fruitTotal[kind] - goals.leftFruit[kind], goals.fruitTotal[kind]));
        }
      }
      break;
    case LevelItem::kPassCollect:
      if (display.layerTargetRation) {
        for (int k = 0; k < kCollectSlots; ++k) {
          // Unlike the ice and fruit panels, this one counts down what is left. The clamp affects
          // the shown number only; targetLeft keeps its value.
          setLabelText(display.layerTargetRation->getChildByTag(2 * k + 1),
                       decimal(std::max(goals.targetLeft[k], 0)));
        }
      }
      break;
    default: break;
  }
}

void GameScene::slideBoardIn() {
  // Taken before the loop moves the layer; read afterwards, it would give the shifted place. Both
  // nodes end at this one position, so the clip node stays in step with the board.
  const Vec2 home = display.bottomLayer->getPosition();
  for (Node* node : {display.bottomLayer, static_cast<Node*>(display.clipNode)}) {
    if (!node) continue;
    node->setPositionX(320);
    node->runAction(MoveTo::create(kSlideSeconds, home));
  }
}

void GameScene::showGoalBanner() {
  const Size window = Director::getInstance().getWinSize();
  const int passType = goals.levelItem->getPassType();
  char picture[32];
  std::snprintf(picture, sizeof picture, "share/ts%d.png", passType);
  RefPtr<Sprite> banner = Sprite::create(picture);
  // An empty sprite stands in for a missing picture, because the sequence run on the banner is
  // what calls onShowIn and opens the level.
  if (!banner) banner = Sprite::createEmpty();
  const Size size = banner->getContentSize();
  // A full banner height above the window's top edge, so the banner is out of sight; it returns to
  // the same point when it leaves.
  const Vec2 start(window.width / 2, window.height + size.height);
  banner->setPosition(start);
  display.topLayer->addChild(banner.get());

  std::string text;
  switch (passType) {
    case LevelItem::kPassScore: {
      // The localized text is a format with one number, the one-star score; only its "%d" is filled,
      // so a text can never act as a format of its own.
      const std::string format = localized("game_ts_score");
      const size_t at = format.find("%d");
      // The two characters of the placeholder are cut out and the number put between the halves:
      // "Get %d points" with 500 becomes "Get 500 points". A text without a placeholder is shown
      // whole.
      text = at == std::string::npos
                 ? format
                 : format.substr(0, at) + decimal(goals.levelItem->getOneStarScore()) + format.substr(at + 2);
      break;
    }
    case LevelItem::kPassIce: text = localized("game_ts_ice"); break;
    case LevelItem::kPassFruit: text = localized("game_ts_trans"); break;
    case LevelItem::kPassCollect: text = localized("game_ts_fruit"); break;
    default: break;
  }
  if (RefPtr<Label> label = Label::createWithSystemFont(text, "Arial", kBannerFontSize)) {
    label->setPosition(size.width / 2 + 15, size.height / 2);
    label->setTag(0);
    banner->addChild(label.get());
  }
  const Vec2 centre(window.width / 2, window.height / 2);
  // The steps add up to 3.5 seconds, after which onShowIn removes the banner and lets play begin.
  banner->runAction(Sequence::create({
      DelayTime::create(0.5),
      MoveTo::create(0.5, centre),
      DelayTime::create(2),
      MoveTo::create(0.5, start),
      CallFunc::create([this](Node* self) { onShowIn(self); }),
  }));
}

void GameScene::onShowIn(Node* banner) {
  if (banner) banner->removeFromParent();
  // Until this is set, onBoosterButton refuses to sell a booster.
  turn.hasShowIn = true;
  LOG_INFO("GameScene::onShowIn stage: %d", goals.levelItem ? goals.levelItem->getStageId() : 0);
  openLevelGuide();
  findSolutionRetry();
  // The clock is started here and not during preparation, so the banner costs the player no time.
  // It ticks once a second.
  if (goals.levelItem && goals.levelItem->getPassType() == LevelItem::kPassTime) {
    schedule([this](float dt) { onUpdate(dt); }, 1.0f, "onUpdate");
  }
}

// Has three outcomes: nothing on a decided level, a quit popup on a level in progress, and an
// immediate return to the map when no move has begun it.
void GameScene::onBack() {
  LOG_INFO("GameScene::onBack levelStarted: %d", turn.levelStarted ? 1 : 0);
  // Once the level is decided (banner, result popup or the continue offer) back does nothing.
  if (!acceptsBack()) return;
  if (turn.levelStarted) {
    if (RefPtr<GameBackLayer> quit = GameBackLayer::getLayer(GameBackLayer::kBackPressed, getLevelState())) {
      addChild(quit.get(), kPopupDepth);
    }
    // m_level stands in for the stage number when no level item is set.
    const int stage = goals.levelItem ? goals.levelItem->getStageId() : m_level;
    Analytics::Mission::onFailed(Analytics::Mission::levelName(stage), "quit");
    Analytics::Mission::onFailed(Analytics::Mission::missionName(stage), "quit");
    return;
  }
  // A level not begun is left at once, for the map it was opened from.
  if (GameData::getInstance()->getCurrentMode() == 1) Director::getInstance().replaceScene(UpLevelLayer::scene());
  else Director::getInstance().replaceScene(LevelLayer::scene());
}
