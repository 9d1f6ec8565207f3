// LevelLayer: the level map. At most three pages hold buttons at any time; each return to the
// map builds a new one that reads everything from GameData again.
#include "screens/LevelLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "challenge/NoMoreLevelLayer.h"
#include "challenge/UpLevelLayer.h"
#include "challenge/UpModeLockLayer.h"
#include "coins/CheckinLayer.h"
#include "coins/GetCoinsLayout.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "popups/AddHeartLayer.h"
#include "popups/LevelDetailLayer.h"
#include "popups/PauseLayer.h"
#include "progress/GameData.h"
#include "screens/MapTopBar.h"
#include "progress/WallClock.h"
#include "screens/MainScene.h"
#include "services/Analytics.h"
#include "services/Community.h"
#include "services/CommunityAccountManager.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/OnlineParams.h"
#include "services/Sounds.h"
#include "services/TextFormat.h"
#include "services/Toast.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

engine::Size windowSize() { return engine::Director::getInstance().getVisibleSize(); }

// The upper bound matters once the player has passed the last level: with a highest level of 401
// this still gives 400, so the button of level 401 stays closed.
int openLimit() { return std::min(GameData::getInstance()->getMaxLevel(), LevelLayer::kLastLevel); }

int starsOfLevel(int level) {
  GameData* data = GameData::getInstance();
  return LevelItem::starsFor(data->getLevelItem(level), data->getLevelMaxScore(level));
}

// Gives null after logging when the frame is not found, so callers test the result before they use
// it.
RefPtr<engine::Sprite> frameSprite(const std::string& frame) {
  RefPtr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (!sprite) LOG_ERROR("level map: frame '%s' missing", frame.c_str());
  return sprite;
}

// Accepts a null parent and gives null when the tagged child is not a control button, so lookups
// can be nested without a test at each step.
engine::ControlButton* buttonAt(Node* parent, int tag) {
  return parent ? dynamic_cast<engine::ControlButton*>(parent->getChildByTag(tag)) : nullptr;
}

}  // namespace

RefPtr<LevelLayer> LevelLayer::getLayer() { return engine::readLayoutRoot<LevelLayer>(kClassName, "LevelLayer.ccbi"); }

// When the layout cannot be read the scene is still returned, only without a map in it.
RefPtr<engine::Scene> LevelLayer::scene() {
  RefPtr<engine::Scene> scene = engine::Scene::create();
  if (RefPtr<LevelLayer> layer = getLayer()) scene->addChild(layer);
  return scene;
}

// --- layout ------------------------------------------------------------------------------------

engine::ControlHandler LevelLayer::onResolveControlSelector(Node* target, const std::string& selector) {
  if (target != this || selector != "onButtonClicked") return {};
  return [this](Node* sender, engine::ControlEvent event) { onButtonClicked(sender, event); };
}

// The strings have to match the member names in the layout. A member whose name never arrives
// stays null, which is why the other methods test these pointers before using them.
bool LevelLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "levels", Node, levels)
  LAYOUT_BIND_MEMBER(memberName, "layerButtons", Node, layerButtons)
  LAYOUT_BIND_MEMBER(memberName, "layerHearts", Node, layerHearts)
  LAYOUT_BIND_MEMBER(memberName, "lbCoins", engine::Label, lbCoins)
  LAYOUT_BIND_MEMBER(memberName, "lbLeftTime", engine::Label, lbLeftTime)
  LAYOUT_BIND_MEMBER(memberName, "lbStars", engine::Label, lbStars)
  LAYOUT_BIND_MEMBER(memberName, "lbVersion", engine::Label, lbVersion)
  LAYOUT_BIND_MEMBER(memberName, "lbUp", engine::Label, lbUp)
  LAYOUT_BIND_MEMBER(memberName, "iconNew", engine::Sprite, iconNew)
  return false;
}

// Tags are unique only within one parent: 0 is the lives box under layerButtons but also a button
// inside the coins box, so each button is looked up through its own box. The order of the list is
// the order in which onTouchBegan offers them a touch.
void LevelLayer::collectMapButtons() {
  Node* buttons = layerButtons.get();
  Node* coinsBox = buttons ? buttons->getChildByTag(1) : nullptr;
  Node* livesBox = buttons ? buttons->getChildByTag(0) : nullptr;
  for (engine::ControlButton* button : {buttonAt(buttons, 2), buttonAt(coinsBox, 0), buttonAt(coinsBox, 3),
                                        buttonAt(livesBox, 10), buttonAt(buttons, 11), buttonAt(buttons, 21)}) {
    if (button) m_mapButtons.emplace_back(button);
  }
}

// The order of the steps counts. enterMap loads the level frames that buildPages draws with, and
// fillTopBar sets both the star total that hideUnofferedEntries logs and the community button's
// visibility, which that method may then switch off.
void LevelLayer::onNodeLoaded(Node* node) {
  if (node != this) return;
  enterMap();
  fillTopBar();
  buildPages();
  hideUnofferedEntries();
  setUpChallengeEntry();
  if (levels) {
    // Shrinks the pages on low windows and never enlarges them: a height of 477 or more gives 1, a
    // height of 400 gives 250 / 327, about 0.76.
    const float scale = std::min(1.0f, (windowSize().height - 150) / 327.0f);
    levels->setScale(scale);
  }
}

void LevelLayer::enterMap() {
  playMusic("sounds/bg1.mp3", true);
  HostBridge::sendMessage("startAd", {{"false", "show"}});
  // The handler captures nothing from the layer; it builds a fresh main menu scene each time the
  // key is pressed.
  m_backKey = engine::TouchDispatcher::getInstance().addBackKeyHandler(
      [] {
        engine::Director::getInstance().replaceScene(MainScene::scene());
        return true;
      },
      this);
  // The "level/..." frames used for buttons, stars, highlight and page dots are looked up by name,
  // so this sheet has to be loaded before the first page is built.
  engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("level.plist");
}

void LevelLayer::fillTopBar() {
  collectMapButtons();
  if (Node* community = layerButtons ? layerButtons->getChildByTag(11) : nullptr)
    community->setVisible(Community::isEnabled());
  updateCoins();
  if (lbLeftTime) lbLeftTime->setString("");

  // Summed once per map and kept, since the total goes through all levels; the label, the log line
  // and getStarTotal share this value.
  m_starTotal = MapTopBar::totalStars();
  if (lbStars) lbStars->setString(std::to_string(m_starTotal));
  if (lbVersion) lbVersion->setString(formatText(LocalizedText("app_version"), std::string(kVersion)));

  // Runs one tick at once, so the countdown and the hearts are right from the start and not only
  // after the first scheduled second.
  onTimeTick(0);
  schedule([this](float dt) { onTimeTick(dt); }, 1.0f, "lifeTick");
  LOG_INFO("level map: lives %d", GameData::getInstance()->getLifeCount());
}

void LevelLayer::buildPages() {
  const engine::Size size = getContentSize();
  m_container = getContainLayer();
  m_scrollView = engine::ScrollView::create(size, m_container);
  // The layer's own touch methods move the content, so the scroll view must not react to the same
  // finger.
  m_scrollView->setTouchEnabled(false);
  m_scrollView->setDirection(engine::ScrollDirection::Horizontal);
  if (levels) levels->addChild(m_scrollView, -5);

  // Levels count from 1 and pages from 0: level 16 gives 15 / 16 = page 0, level 17 gives page 1
  // and level 400 gives page 24. The clamp keeps a stored level outside the map on an existing
  // page.
  m_nCurPage = std::clamp((GameData::getInstance()->getCurrentLevel() - 1) / kPerPage, 0, pageCount - 1);
  setCurPageBall();
  // A travel of 0 keeps the page just chosen, builds it with its neighbours and jumps there
  // without animation.
  adjustScrollView(0, false);
}

void LevelLayer::hideUnofferedEntries() {
  if (iconNew) iconNew->setVisible(false);
  // Runs after fillTopBar and only ever hides, so the community button needs both
  // Community::isEnabled() and the language "zh" to stay visible.
  if (engine::Application::getInstance().getCurrentLanguage() != "zh")
    if (Node* community = layerButtons ? layerButtons->getChildByTag(11) : nullptr) community->setVisible(false);
  if (CommunityAccountManager::isLoggedIn())
    LOG_INFO("level map: leaderboard stars %d, level %d", m_starTotal, GameData::getInstance()->getMaxLevel());
}

void LevelLayer::setUpChallengeEntry() {
  if (lbUp) lbUp->setString(LocalizedText("level_btn_up"));
  Node* buttons = layerButtons.get();
  if (!buttons) return;
  if (Node* marker = buttons->getChildByTag(32)) marker->setVisible(false);
  const int maxLevel = GameData::getInstance()->getMaxLevel();
  // The comparison is strict: with a parameter of 30 the entry appears from a highest level of 31.
  // This governs only whether it is seen; onButtonClicked applies its own limit, so a player at
  // level 40 may see the entry and get the lock message.
  bool shown = OnlineParams::getInt("showUpModeLevel") < maxLevel;
  // This switch wins over the level test above.
  if (OnlineParams::getConfigParams("hideUpMode") == "1") shown = false;
  for (int tag : {21, 31})
    if (Node* n = buttons->getChildByTag(tag)) n->setVisible(shown);
  if (lbUp) lbUp->setVisible(shown);
}

// Registers for touches here and unregisters in onExit, so the two have to stay paired.
void LevelLayer::onEnter() {
  engine::TouchDispatcher::getInstance().addTargetedHandler(this, 0, true);
  Layer::onEnter();
  // The daily tasks open over the map each time it becomes active.
  if (RefPtr<CheckinLayer> tasks = CheckinLayer::getLayer()) addChild(tasks);
}

void LevelLayer::onExit() {
  // The layer has several base classes, and the cast selects its touch handler part, whose address
  // may differ from that of the layer itself.
  engine::TouchDispatcher::getInstance().removeHandler(static_cast<engine::TargetedTouchHandler*>(this));
  Layer::onExit();
}

// --- pages -----------------------------------------------------------------------------------

RefPtr<engine::Layer> LevelLayer::getContainLayer() {
  // 401 buttons at 16 a page need 26 pages, the last holding a single button. The container spans
  // them all, though only the pages near the current one hold buttons.
  pageCount = kPageCount;
  const engine::Size size = windowSize();
  RefPtr<engine::Layer> container = engine::Layer::create();
  container->setContentSize({size.width * pageCount, size.height});
  return container;
}

// Takes the index from 0, while GameData and the printed number use n = i + 1. The result is never
// null: if the picture is missing, an empty wrapper comes back.
RefPtr<Node> LevelLayer::getSpriteByLevel(int i) {
  const int n = i + 1;
  const int limit = openLimit();
  const bool open = i < limit;
  std::string picture = "level/level_disable.png";
  if (open) {
    const LevelItem* item = GameData::getInstance()->getLevelItem(n);
    // An open level without a catalogue item falls back to the picture of pass type 1.
    picture = "level/level_" + std::to_string(item ? item->getPassType() : 1) + ".png";
  }
  RefPtr<engine::Sprite> sprite = frameSprite(picture);
  RefPtr<Node> wrapper = Node::create();
  if (!sprite) return wrapper;
  const engine::Size size = sprite->getContentSize();
  // levelButtonAt tests the wrapper's bounding box, so the wrapper has to take the picture's size
  // to be tappable over its whole area.
  wrapper->setContentSize(size);
  wrapper->setAnchorPoint({0.5f, 0.5f});
  sprite->setPosition({size.width / 2, size.height / 2});
  wrapper->addChild(sprite);

  if (RefPtr<engine::LabelBMFont> number = engine::LabelBMFont::create(std::to_string(n), "share/prim30.fnt")) {
    number->setAnchorPoint({0.5f, 0.5f});
    number->setPosition({size.width / 2, size.height / 2});
    sprite->addChild(number);
  }
  if (open) {
    if (RefPtr<engine::Sprite> stars = frameSprite("level/x" + std::to_string(starsOfLevel(n)) + ".png")) {
      stars->setPosition({size.width / 2, 0});
      sprite->addChild(stars);
    }
    // Only the highest open level gets the turning light. It hangs on the wrapper at depth -1,
    // which puts it behind the picture.
    if (n == limit) {
      if (RefPtr<engine::Sprite> light = engine::Sprite::create("level_current_light.png")) {
        light->setPosition({size.width / 2, size.height / 2});
        light->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0, 18)));
        wrapper->addChild(light, -1);
      }
    }
  }
  m_levelSprites.emplace_back(sprite.get());
  return wrapper;
}

void LevelLayer::addPageSprite(int page) {
  // The first button's tag stands for the whole page: if it is there, the page is already built
  // and a second call adds no duplicates.
  if (!m_container || page < 0 || m_container->getChildByTag(page * kPerPage)) return;
  const engine::Size size = windowSize();
  // Sets the top margin of the grid. At a window height of 480, c is 70, so the first row sits at
  // 480 - 105 = 375 and the next ones at 305, 235 and 165.
  const int c = static_cast<int>(size.height / 2 - 170);
  // The second bound cuts the last page short: page 25 runs from 400 up to 401, which is one
  // button.
  for (int i = page * kPerPage; i < std::min(page * kPerPage + kPerPage, kLevelButtons); ++i) {
    RefPtr<Node> button = getSpriteByLevel(i);
    // Four columns 80 apart, moved right by one window width per page. With a width of 320, index
    // 17 is column 1 of page 1 and lands at 320 + 80 + 40 = 440.
    button->setPosition({size.width * static_cast<float>(i / kPerPage) + (i % 4) * 80.0f + 40,
                         size.height - static_cast<float>((i % kPerPage) / 4 * 70 + c + 35)});
    // The tag is the link back to the level: addPageSprite and removePageSprite find buttons by
    // it, and touchEventAction opens level tag + 1.
    button->setTag(i);
    m_container->addChild(button, 2);
  }
}

void LevelLayer::removePageSprite(int page) {
  if (!m_container || page < 0) return;
  for (int i = page * kPerPage; i < std::min(page * kPerPage + kPerPage, kLevelButtons); ++i)
    if (Node* button = m_container->getChildByTag(i)) button->removeFromParent(true);
}

// Keeps the current page and its direct neighbours filled, so a drag to either side shows buttons
// at once. A dx of 0 changes no page and just scrolls back to the current one.
void LevelLayer::adjustScrollView(float dx, bool animated) {
  if (dx < 0) ++m_nCurPage;
  else if (dx > 0) --m_nCurPage;
  // A swipe beyond either end stays on the first or last page.
  m_nCurPage = std::clamp(m_nCurPage, 0, pageCount - 1);
  // Moving from page 4 to 5 drops page 3 and leaves 4, 5 and 6. If the clamp held the page in
  // place, the one named here is already empty and nothing happens.
  if (dx < 0 && m_nCurPage - 2 >= 0) removePageSprite(m_nCurPage - 2);
  // Arriving at page 24 asks for page 26, whose index range is empty, so the call removes nothing.
  if (dx > 0 && m_nCurPage + 2 <= pageCount) removePageSprite(m_nCurPage + 2);
  if (m_nCurPage - 1 >= 0) addPageSprite(m_nCurPage - 1);
  addPageSprite(m_nCurPage);
  if (m_nCurPage + 1 <= pageCount - 1) addPageSprite(m_nCurPage + 1);
  // The content moves left as the page number grows: page 3 in a window 320 wide has an offset of
  // -960.
  const Vec2 offset{-windowSize().width * m_nCurPage, 0};
  if (m_scrollView) {
    if (animated) m_scrollView->setContentOffsetInDuration(offset, kPageScrollSeconds);
    else m_scrollView->setContentOffset(offset);
  }
  LOG_INFO("level map: page %d", m_nCurPage);
}

// The first call builds the row of dots; later calls find it by its tag and only swap the frames.
// It reads m_nCurPage, so it has to run after the page has changed.
void LevelLayer::setCurPageBall() {
  if (!levels) return;
  if (Node* indicator = levels->getChildByTag(kIndicatorTag)) {
    for (int j = 0; j < pageCount; ++j)
      if (auto* dot = dynamic_cast<engine::Sprite*>(indicator->getChildByTag(j)))
        dot->setSpriteFrame(j == m_nCurPage ? "level/ball_sel.png" : "level/ball_unsel.png");
    return;
  }
  RefPtr<engine::Layer> indicator = engine::Layer::create();
  for (int j = 0; j < pageCount; ++j) {
    RefPtr<engine::Sprite> dot = frameSprite(j == m_nCurPage ? "level/ball_sel.png" : "level/ball_unsel.png");
    if (!dot) continue;
    dot->setPosition({6.0f + 12.0f * j, 6});
    dot->setScale(0.4f);
    // The page number as tag is what later calls use to find the dot to repaint.
    dot->setTag(j);
    indicator->addChild(dot);
  }
  const engine::Size visible = windowSize();
  // 26 dots 12 apart take up 312, so starting 156 left of the middle centres the row. A different
  // page count needs a different number here.
  indicator->setPosition({visible.width / 2 - 156, static_cast<float>(static_cast<int>(visible.height / 2 - 130))});
  levels->addChild(indicator, 0);
  indicator->setTag(kIndicatorTag);
}

// --- lives, coins, toast ----------------------------------------------------------------------

void LevelLayer::onTimeTick(float) { MapTopBar::tickLives(lbLeftTime.get(), layerHearts.get()); }

void LevelLayer::updateCoins() {
  if (lbCoins) lbCoins->setString(std::to_string(GameData::getInstance()->getCoinsCount()));
}

void LevelLayer::showToast(const std::string& text, double seconds) { Toast::show(this, text, seconds); }

void LevelLayer::onToastDismiss(Node* node) { Toast::onToastDismiss(node); }

// --- buttons ---------------------------------------------------------------------------------

void LevelLayer::onButtonClicked(Node* sender, engine::ControlEvent) {
  playSoundEffect("sounds/button_click.wav");
  GameData* data = GameData::getInstance();
  // A null sender becomes -1, which matches no case, so only the click sound plays.
  const int tag = sender ? sender->getTag() : -1;
  switch (tag) {
    case 0:
    case 3:
      if (RefPtr<GetCoinsLayout> shop = GetCoinsLayout::getLayer()) addChild(shop, kPopupDepth);
      Analytics::Plugin::logEvent("level_click_add_coins", {{"__ct__", std::to_string(data->getCoinsCount())}});
      break;
    case 2:
      if (RefPtr<PauseLayer> settings = PauseLayer::getLayer()) addChild(settings, kPopupDepth);
      break;
    case 10:
      if (RefPtr<AddHeartLayer> lives = AddHeartLayer::getLayer()) addChild(lives, kPopupDepth);
      Analytics::Plugin::logEvent("level_click_add_life", {{"__ct__", std::to_string(data->getLifeCount())}});
      break;
    case 11:
      if (Community::isEnabled()) Community::show();
      break;
    case 21:
      // Strictly above: a highest level of 51 enters the challenge map, while 50 still gets the
      // lock message. The click is logged either way.
      if (data->getMaxLevel() > kChallengeFromLevel) {
        data->setUpStatus(0);
        engine::Director::getInstance().replaceScene(UpLevelLayer::scene());
      } else if (RefPtr<UpModeLockLayer> lock =
                     UpModeLockLayer::getLayer(formatText(LocalizedText("level_up_limit"), kChallengeFromLevel))) {
        addChild(lock, kMessageDepth);
      }
      Analytics::Plugin::logEvent("up_inlevel_click", {{"__ct__", std::to_string(data->getMaxLevel())}});
      break;
    default:
      break;
  }
}

// --- touches ---------------------------------------------------------------------------------

Node* LevelLayer::levelButtonAt(Vec2 world) const {
  if (!m_container) return nullptr;
  // Converting into the container's space takes the current scroll offset into account, so the
  // same screen point finds different buttons on different pages.
  const Vec2 local = m_container->convertToNodeSpace(world);
  for (const RefPtr<Node>& child : m_container->getChildren()) {
    const int tag = child->getTag();
    // Only tags 0 to 400 are level buttons; this passes over the highlight, which lives in the
    // same container under tag 10001.
    if (tag < 0 || tag >= kLevelButtons) continue;
    if (child->getBoundingBox().containsPoint(local)) return child.get();
  }
  return nullptr;
}

bool LevelLayer::onTouchBegan(engine::Touch* touch) {
  m_touchStart = touch->getLocation();
  m_offsetAtStart = m_scrollView ? m_scrollView->getContentOffset() : Vec2{};
  // Marks the level under the finger, or with no level there just clears an old highlight.
  touchEventAction(levelButtonAt(m_touchStart), 0);
  m_activeButton = nullptr;
  // The first button that accepts the touch is remembered, and it alone receives the later move,
  // end or cancel.
  for (const RefPtr<engine::ControlButton>& button : m_mapButtons) {
    if (button->onTouchBegan(touch)) {
      m_activeButton = button.get();
      break;
    }
  }
  // Claims the touch even where no button was hit, because a page swipe may start anywhere on the
  // map.
  return true;
}

void LevelLayer::onTouchMoved(engine::Touch* touch) {
  // Measured from the start of the touch and not added up per move: with a starting offset of
  // -320, a finger going from 200 to 150 gives -370. The vertical offset stays 0.
  if (m_scrollView)
    m_scrollView->setContentOffset({m_offsetAtStart.x + (touch->getLocation().x - m_touchStart.x), 0});
  // The pointer is weak, so it reads as null if the button has gone in the meantime.
  if (engine::ControlButton* button = m_activeButton.get()) button->onTouchMoved(touch);
}

void LevelLayer::onTouchEnded(engine::Touch* touch) {
  RefPtr<LevelLayer> self(this);  // a level opened from here may replace the scene
  const Vec2 end = touch->getLocation();
  const float dx = end.x - m_touchStart.x, dy = end.y - m_touchStart.y;
  // Three outcomes: under 13 in both directions is a tap, more than 50 sideways turns the page,
  // and anything between, or a mainly vertical drag, slides back to the current page.
  if (std::abs(dx) < kTapSlop && std::abs(dy) < kTapSlop) {
    touchEventAction(levelButtonAt(end), 1);
  } else if (std::abs(dx) > kSwipeDistance) {
    adjustScrollView(dx);
    setCurPageBall();
  } else {
    adjustScrollView(0);
  }
  touchEventAction(nullptr, 2);
  if (engine::ControlButton* button = m_activeButton.get()) button->onTouchEnded(touch);
  m_activeButton = nullptr;
}

// Ends the gesture without opening a level: the page slides back and the remembered button is told
// of the cancel.
void LevelLayer::onTouchCancelled(engine::Touch* touch) {
  adjustScrollView(0);
  if (engine::ControlButton* button = m_activeButton.get()) button->onTouchCancelled(touch);
  m_activeButton = nullptr;
}

void LevelLayer::touchEventAction(Node* button, int type) {
  // Every call first removes the old highlight, so there is at most one; a call with null serves
  // purely to clear it.
  if (m_container)
    if (Node* old = m_container->getChildByTag(kHighlightTag)) old->removeFromParent(true);
  if (type == 0 && button) {
    if (RefPtr<engine::Sprite> highlight = frameSprite("level/sel.png")) {
      highlight->setScale(3);
      highlight->setPosition(button->getPosition());
      highlight->setTag(kHighlightTag);
      // Depth 1 places the highlight below the buttons, which are added at depth 2.
      m_container->addChild(highlight, 1);
    }
    return;
  }
  if (type != 1 || !button) return;
  playSoundEffect("sounds/button_click.wav");
  openLevel(button->getTag() + 1);
}

void LevelLayer::openLevel(int n) {
  GameData* data = GameData::getInstance();
  const int maxLevel = data->getMaxLevel();
  const int limit = std::min(maxLevel, kLastLevel);
  LOG_INFO("level map: level %d tapped (highest open %d)", n, maxLevel);
  // Only the highest level reached costs a life to enter, so earlier levels open even with no
  // lives left. This test comes first and therefore also decides for level 401 when that is the
  // highest.
  if (n == maxLevel && data->getLifeCount() < 1) {
    if (RefPtr<AddHeartLayer> lives = AddHeartLayer::getLayer()) addChild(lives, kPopupDepth);
  } else if (n > kLastLevel) {
    // Only level 401 gets here. A player who has finished level 400 sees the popup; others get a
    // short toast.
    if (maxLevel > kLastLevel) {
      if (RefPtr<NoMoreLevelLayer> noMore = NoMoreLevelLayer::getLayer(LocalizedText("level_not_open_up")))
        addChild(noMore, kMessageDepth);
    } else {
      showToast(LocalizedText("level_not_open"), 1);
    }
  } else if (n <= limit) {
    // A closed level up to 400 matches no branch: with a highest level of 30, tapping 31 plays the
    // click and opens nothing.
    Analytics::Plugin::logEvent("level_click_item", {{"__ct__", std::to_string(n)}});
    // Stored before the popup is made; buildPages also reads it to choose the page on which the
    // next map opens.
    data->setCurrentLevel(n);
    data->setCurrentMode(0);
    if (RefPtr<LevelDetailLayer> detail = LevelDetailLayer::getLayer(n)) addChild(detail);
  }
}
