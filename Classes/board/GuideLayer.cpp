// GuideLayer: the darkening with its window, the moving hand, the text box and the continue tip,
// stepped through the guide's entries of the fixed table.
#include "board/GuideLayer.h"

#include <cstdio>
#include <string>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "progress/GameData.h"
#include "services/LocalizedText.h"

using namespace engine;

namespace {

// Runs a tutorial as a chain of steps. init builds the nodes once and calls next, which looks up
// and parses the entry at `step`, stores it in `current`, then refreshes the hand, the window, the
// text and the box's place. The geometry and touch methods read `current`, so it has to be set
// before they run. Later calls to next come from a tap on a step without a hand, or from outside;
// when no entry is left, end hides the layer and gives up its touches, at once or when the closing
// tap lifts.
constexpr const char* kHandPicture = "share/hand.png";
constexpr const char* kBoxPicture = "images/bg_guide.png";
constexpr const char* kFont = "Arial";
constexpr float kFontSize = 14;
constexpr int kHandDepth = 10;
constexpr int kBoxDepth = 10;
constexpr int kTipDepth = 10;
constexpr float kTipWidth = 200;
constexpr float kTipHeight = 40;
constexpr float kBoxPadding = 7;     // the picture's and the text's margin inside the box
constexpr int kChallengeMode = 1;
// The box is a light card: its text is dark brown to read on it.
constexpr engine::Color3B kTextColour{92, 52, 24};

// `format` must hold exactly one %d. snprintf cuts a result longer than 47 characters instead of
// overrunning the buffer; the formats used here stay well below that.
std::string numbered(const char* format, int n) {
  char text[48];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

}  // namespace

// Null when the id is below 1 or the box picture is missing. A guide without a first step still
// gives a layer, hidden and with isActive() false, so a non-null result does not mean that a guide
// is showing.
RefPtr<GuideLayer> GuideLayer::create(int id, float scale, Vec2 boardOrigin, float itemSize,
                                      guideplacement::Span betweenBars) {
  RefPtr<GuideLayer> layer(new GuideLayer());
  if (!layer->init(id, scale, boardOrigin, itemSize, betweenBars)) return nullptr;
  return layer;
}

// All nodes must exist before next runs, because it uses them without null checks. The layer is
// not running yet here, so the startTouches inside next does nothing and onEnter registers the
// handler.
bool GuideLayer::init(int id, float boardScale, Vec2 origin, float cellSize, guideplacement::Span bars) {
  if (id < 1) return false;
  guideIndex = id - 1;
  scale = boardScale;
  boardOrigin = origin;
  itemSize = cellSize;
  betweenBars = bars;
  LOG_DEBUG("GuideLayer level: %d, scale: %f, lb: %f,%f, itemSize: %f", id, scale, origin.x, origin.y, itemSize);
  const Size screen = Director::getInstance().getVisibleSize();
  addDarkening(screen);
  addHand();
  if (!addTextBox()) return false;
  addContinueTip(screen);
  next();
  return true;
}

void GuideLayer::addDarkening(Size screen) {
  RefPtr<ClippingNode> clip = ClippingNode::create(DrawNode::create().get());
  // Inverted, the clip draws its child where the stencil has drawn nothing, so a rectangle in the
  // stencil becomes a hole in the darkening.
  clip->setInverted(true);
  clip->addChild(LayerColor::create(Color4B{0, 0, 0, kDarkOpacity}, screen.width, screen.height).get());
  addChild(clip.get());
  darkening = clip.get();
}

void GuideLayer::addHand() {
  RefPtr<Sprite> handSprite = Sprite::create(kHandPicture);
  // A missing hand picture is tolerated: the empty sprite keeps `hand` non-null for the steps that
  // move it. A missing box picture makes init fail instead.
  if (!handSprite) handSprite = Sprite::createEmpty();
  handSprite->setAnchorPoint({0, 1});
  handSprite->setVisible(false);
  addChild(handSprite.get(), kHandDepth);
  hand = handSprite.get();
}

bool GuideLayer::addTextBox() {
  RefPtr<Sprite> box = Sprite::create(kBoxPicture);
  if (!box) {
    LOG_ERROR("GuideLayer: the text box picture %s is missing", kBoxPicture);
    return false;
  }
  addChild(box.get(), kBoxDepth);
  textBox = box.get();
  const Size boxSize = box->getContentSize();
  // The 70 units left free on the right are a starting layout for the picture; showText sizes the
  // label again from the step's own picture.
  RefPtr<Label> label = Label::createWithSystemFont("", kFont, kFontSize, Size(boxSize.width - 70, boxSize.height),
                                                    TextHAlignment::Center, TextVAlignment::Center);
  label->setPosition((boxSize.width - 70) / 2, boxSize.height / 2);
  label->setTextColor(kTextColour);
  box->addChild(label.get());
  textLabel = label.get();
  RefPtr<Sprite> pictureSprite = Sprite::createEmpty();
  pictureSprite->setPosition(boxSize.width - 35, boxSize.height / 2);
  pictureSprite->setVisible(false);
  box->addChild(pictureSprite.get());
  picture = pictureSprite.get();
  return true;
}

void GuideLayer::addContinueTip(Size screen) {
  RefPtr<LayerColor> tip = LayerColor::create(Color4B{0, 0, 0, kDarkOpacity}, kTipWidth, kTipHeight);
  RefPtr<Label> tipText = Label::createWithSystemFont(LocalizedText("guide_continue"), kFont, kFontSize);
  tipText->setPosition(kTipWidth / 2, kTipHeight / 2);
  tip->addChild(tipText.get());
  // The layer is placed by its lower-left corner, hence the half sizes: a centre 150 up gives a
  // bottom edge at 130. placeBox moves it again for each step.
  tip->setPosition(screen.width / 2 - kTipWidth / 2, guideplacement::kTipFromEdge - kTipHeight / 2);
  tip->setVisible(false);
  addChild(tip.get(), kTipDepth);
  continueTip = tip.get();
}

// Cells repeat every 35 units whatever itemSize is; itemSize only shifts the corner within that
// pitch. For x = 2 and itemSize 31 the corner is at 2.5 * 35 - 15.5 = 72 units, which is then
// scaled and moved by the board's origin.
Vec2 GuideLayer::xyToBoxPos(int x, int y) const {
  const double half = itemSize / 2.0;
  const double px = ((x + 0.5) * 35 - half) * scale + boardOrigin.x;
  const double py = ((y + 0.5) * 35 - half) * scale + boardOrigin.y;
  return {static_cast<float>(px), static_cast<float>(py)};
}

void GuideLayer::next() {
  const int guideId = guideIndex + 1;
  const char* text = step < kMaxSteps ? GuideTable::stepEntry(guideId, step) : nullptr;
  std::optional<GuideItem> item = text ? GuideItem::parse(text) : std::nullopt;
  // A gap in the table, an entry that does not parse and challenge mode all end the guide in the
  // same way, at whichever step they turn up.
  if (!item || GameData::getInstance()->getCurrentMode() == kChallengeMode) {
    end();
    return;
  }
  setVisible(true);
  startTouches();
  LOG_DEBUG("GuideItem handVisible: %d, handX: %d, handY: %d, handState: %d", item->handVisible, item->handX,
            item->handY, item->handState);
  LOG_DEBUG("GuideItem clipVisible: %d, clipX: %d, clipY: %d, clipWidth: %d, clipHeight: %d", item->clipVisible,
            item->clipX, item->clipY, item->clipWidth, item->clipHeight);
  // The hand's motion repeats forever, so it must be stopped before a new one starts, or both
  // would pull at the sprite.
  hand->stopAllActions();
  continueTip->stopAllActions();
  // windowRect, handStart and handEnd read `current`, not the item passed to the show methods; set
  // later, they would give the previous step's geometry.
  current = item;
  showHand(*item);
  showWindow(*item);
  showText(*item);
  placeBox(*item);
  ++step;
}

// With `current` empty, onTouchBegan refuses any further touch, and with `active` false a later
// onEnter does not register the handler again.
void GuideLayer::end() {
  setVisible(false);
  stopTouches();
  hand->stopAllActions();
  current.reset();
  active = false;
}

// The handler stays registered and `current` stays set; onTouchBegan lets touches through because
// the layer is invisible.
void GuideLayer::hide() { setVisible(false); }

Vec2 GuideLayer::handPoint(int x, int y) const {
  // Half a cell above the corner is the middle of the cell's left edge, where the hand's top-left
  // anchor is put.
  return xyToBoxPos(x, y) + Vec2(0, itemSize * scale / 2);
}

Vec2 GuideLayer::handStart() const {
  if (!current || !current->handVisible) return {};
  return handPoint(current->handX, current->handY);
}

Vec2 GuideLayer::handEnd() const {
  if (!current || !current->handVisible) return {};
  // Any state other than 2 moves the hand to the right. A hand at (6, 6) with state 1 ends at (7,
  // 6); one at (4, 2) with state 2 ends at (4, 3).
  const bool up = current->handState == 2;
  return handPoint(current->handX + (up ? 0 : 1), current->handY + (up ? 1 : 0));
}

void GuideLayer::showHand(const GuideItem& item) {
  if (!item.handVisible) {
    hand->setVisible(false);
    continueTip->setVisible(true);
    return;
  }
  const Vec2 from = handStart();
  const Vec2 to = handEnd();
  hand->setPosition(from);
  hand->setVisible(true);
  continueTip->setVisible(false);
  // One round takes four seconds: a second each for the move, the pause, the way back and the
  // second pause.
  hand->runAction(RepeatForever::create(
      Sequence::create({MoveTo::create(kHandMoveSeconds, to), DelayTime::create(kHandPauseSeconds),
                        MoveTo::create(kHandMoveSeconds, from), DelayTime::create(kHandPauseSeconds)})));
}

Rect GuideLayer::windowRect() const {
  if (!current || !current->clipVisible) return {};
  const Vec2 lb = xyToBoxPos(current->clipX, current->clipY);
  // The far corner belongs to the cell just past the window. A clip of 6,4,2,3 runs from the
  // corner of cell (6, 4) to that of (8, 7), so it covers columns 6 to 7 and rows 4 to 6.
  const Vec2 rt = xyToBoxPos(current->clipX + current->clipWidth, current->clipY + current->clipHeight);
  return Rect(lb.x, lb.y, rt.x - lb.x, rt.y - lb.y);
}

void GuideLayer::showWindow(const GuideItem& item) {
  RefPtr<DrawNode> stencil = DrawNode::create();
  if (item.clipVisible) {
    const Rect window = windowRect();
    LOG_DEBUG("lb: %f,%f, rt: %f,%f", window.minX(), window.minY(), window.maxX(), window.maxY());
    stencil->drawSolidRect(window.origin, Vec2(window.maxX(), window.maxY()), Color4F{1, 1, 1, 1});
  }
  // Without a window the stencil stays empty and the inverted clip darkens the whole screen.
  darkening->setStencil(stencil.get());
}

void GuideLayer::showText(const GuideItem& item) {
  textLabel->setString(LocalizedText(numbered("guide_%d", item.textId)));
  const Size boxSize = textBox->getContentSize();
  const std::string picturePath = numbered("share/yd1/%d.png", item.textId);
  float pictureWidth = 0;
  if (FileUtils::getInstance().isFileExist(picturePath)) {
    RefPtr<Sprite> shown = Sprite::create(picturePath);
    if (shown) {
      pictureWidth = shown->getContentSize().width;
      shown->setPosition(boxSize.width - kBoxPadding - pictureWidth / 2 - kBoxPadding, boxSize.height / 2);
      // The new sprite is already loaded when the old one leaves the box, and `picture` is pointed
      // at it straight after, since the removed sprite may be gone.
      picture->removeFromParent();
      textBox->addChild(shown.get());
      picture = shown.get();
    }
  }
  // Without a picture for this step the width is still 0, which hides the one left from an earlier
  // step.
  picture->setVisible(pictureWidth > 0);
  // Text and picture share the box without overlapping. In a box 300 wide with a picture 60 wide,
  // the label is 300 - 14 - 60 - 14 = 212 wide around 120, so it spans 14 to 226, and the picture
  // spans 226 to 286.
  textLabel->setDimensions(Size(boxSize.width - 2 * kBoxPadding - pictureWidth - 2 * kBoxPadding,
                                boxSize.height - 2 * kBoxPadding));
  textLabel->setPositionX((boxSize.width - pictureWidth) / 2);
}

void GuideLayer::placeBox(const GuideItem& item) {
  const Size screen = Director::getInstance().getVisibleSize();
  guideplacement::Screen layout;
  layout.height = screen.height;
  layout.betweenBars = betweenBars;
  if (item.clipVisible) {
    const Rect window = windowRect();
    layout.window = guideplacement::Span{window.minY(), window.maxY()};
  }
  layout.boxHeight = textBox->getContentSize().height;
  layout.tipHeight = kTipHeight;
  // Any value other than 1 asks for the box near the top bar.
  layout.boxNearBottom = item.boxPosition == 1;
  const guideplacement::Placement at = guideplacement::place(layout);
  textBox->setPosition(screen.width / 2, at.boxCentre);
  continueTip->setPosition(screen.width / 2 - kTipWidth / 2, at.tipCentre - kTipHeight / 2);
}

void GuideLayer::onEnter() {
  Layer::onEnter();
  // Covers both the first step, shown before the layer was running, and a return to the scene in
  // mid-guide.
  if (active) startTouches();
}

void GuideLayer::onExit() {
  // The lift of a held tap may not arrive after the layer leaves, so the hold is dropped first;
  // otherwise stopTouches would put off the removal.
  m_tapHeld = false;
  stopTouches();
  Layer::onExit();
}

void GuideLayer::startTouches() {
  // next calls this for each step, so the flag keeps the handler from being added twice.
  if (m_touching || !isRunning()) return;
  TouchDispatcher::getInstance().addTargetedHandler(this, kTouchPriority, true);
  m_touching = true;
}

void GuideLayer::stopTouches() {
  if (!m_touching) return;
  // The tap that closes the last step stays this layer's until it lifts, so the board never sees it.
  if (m_tapHeld) {
    m_stopWhenLifted = true;
    return;
  }
  m_stopWhenLifted = false;
  TouchDispatcher::getInstance().removeHandler(static_cast<TargetedTouchHandler*>(this));
  m_touching = false;
}

bool GuideLayer::onTouchBegan(Touch* touch) {
  if (!current || !isVisible()) return false;
  if (!current->handVisible) {
    // Must be set before next: if that ends the guide, stopTouches has to see the held tap to keep
    // the handler until it lifts.
    m_tapHeld = true;
    next();
    return true;
  }
  // Half-open, like the board's cells: a touch on the window's right or top edge is the next cell.
  const Rect window = windowRect();
  const Vec2 at = touch->getLocation();
  if (current->clipVisible && at.x >= window.minX() && at.x < window.maxX() && at.y >= window.minY() &&
      at.y < window.maxY()) {
    LOG_DEBUG("ccTouchBegan inside");
    return false;
  }
  // On a step with a hand, a touch outside the window is claimed and has no other effect; the step
  // stays.
  return true;
}

void GuideLayer::onTouchEnded(Touch*) { releaseTap(); }

void GuideLayer::onTouchCancelled(Touch*) { releaseTap(); }

void GuideLayer::releaseTap() {
  // Cleared first, or stopTouches would see the tap as still held and put off the removal again.
  m_tapHeld = false;
  if (m_stopWhenLifted) stopTouches();
}
