// Candy: pictures by type and power, overlays for locks and the bonus mark, the time-bomb count.
#include "board/Candy.h"

#include <charconv>
#include <string>
#include <string_view>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"

using namespace engine;

namespace {

// The picture name `pattern` with its "%d" replaced by the type: built in one go without printf, since
// every piece that drops in asks for it.
std::string candyPicture(std::string_view pattern, int type) {
  // The pattern must contain "%d". If it did not, find would give npos, at + 2 would wrap round to
  // 1, and the name would hold most of the pattern twice.
  const size_t at = pattern.find("%d");
  // Eleven characters are enough for any 32-bit int: "-2147483648" is a sign and ten digits.
  // to_chars writes no terminating zero, so the length comes from `end`.
  char digits[11];
  const char* end = std::to_chars(digits, digits + sizeof digits, type).ptr;
  std::string name;
  name.reserve(pattern.size() + static_cast<size_t>(end - digits));
  name.append(pattern.substr(0, at)).append(digits, static_cast<size_t>(end - digits)).append(pattern.substr(at + 2));
  return name;
}

// The picture of an obstacle (power -2) by type.
std::string obstacleName(int type) {
  switch (type) {
    case PieceType::kBlockerOneLayer: return "k_nl.png";
    case PieceType::kBlockerTwoLayers: return "k_nl_1.png";
    case PieceType::kBlockerThreeLayers: return "k_nl_2.png";
    case PieceType::kBlockerFourLayers: return "k_nl_3.png";
    case PieceType::kBlockerFiveLayers: return "k_nl_4.png";
    case PieceType::kMysteryBox: return "box.png";
    case PieceType::kChocolate: return "K_qkl.png";
    case PieceType::kChocolateMachine: return "qiaokeliji.png";
    case PieceType::kMachine: return "machine.png";
    default: return "";
  }
}

}  // namespace

RefPtr<Candy> Candy::create(int type, int power) {
  RefPtr<Candy> candy(new Candy());
  if (!candy->init(type, power)) return nullptr;
  return candy;
}

std::string Candy::getSpriteName(int type, int power) {
  // These types are tested before the power, so a fruit or one-hit blocker keeps its picture
  // whatever its power. Of the four, only the dog looks at it.
  if (type == PieceType::kFruitA) return "xr.png";
  if (type == PieceType::kFruitB) return "cm.png";
  if (type == PieceType::kOneHitBlocker) return "k_wx.png";
  if (type == PieceType::kDog) return power == Power::kSleepingDog ? "dog_sleep.png" : "dog.png";
  switch (power) {
    case Power::kPlain:
    case Power::kLockFirstKind:
    case Power::kLockSecondKind:
    case Power::kBothLocks:
    // Locked and bonus pieces share the plain colour picture: type 3 gives "candy3.png" for all
    // five powers. What tells them apart is the overlay from getOverlayName.
    case Power::kBonusTime: return candyPicture("candy%d.png", type);
    case Power::kTimeBomb: return candyPicture("candy%d_dl.png", type);
    case Power::kBomb: return candyPicture("candy%d_bz.png", type);
    case Power::kColourBomb: return "candy8.png";
    case Power::kColumnStripe: return candyPicture("candy%d_s.png", type);
    case Power::kRowStripe: return candyPicture("candy%d_h.png", type);
    case Power::kAwardMarker: return "zhenzi.png";
    case Power::kObstacle: return obstacleName(type);
    default: return "";
  }
}

std::string Candy::getOverlayName(int power) {
  switch (power) {
    case Power::kBonusTime: return "j5.png";
    case Power::kLockFirstKind: return "k_bz.png";
    case Power::kLockSecondKind: return "k_bzz.png";
    case Power::kBothLocks: return "k_bz_bzz.png";
    default: return "";
  }
}

bool Candy::init(int type_, int power_) {
  type = type_;
  power = power_;
  const std::string name = getSpriteName(type, power);
  // Failing here or at the frame lookup makes create return null, so a half-built piece never
  // reaches the board.
  if (name.empty()) {
    LOG_ERROR("Candy: no picture for type %d, power %d", type, power);
    return false;
  }
  SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
  if (!frame) return false;
  setSpriteFrame(frame);
  setAnchorPoint({0.5f, 0.5f});
  // The overlay is added after the frame is set, because addOverlay centres it by the content
  // size.
  const std::string overlay = getOverlayName(power);
  if (!overlay.empty()) addOverlay(overlay);
  return true;
}

void Candy::addOverlay(const std::string& frameName) {
  RefPtr<Sprite> overlay = Sprite::createWithSpriteFrameName(frameName);
  if (!overlay) return;
  const Size size = getContentSize();
  overlay->setPosition(size.width / 2, size.height / 2);
  addChild(overlay.get());
}

// The new codes are stored first and stay even when no picture or frame is found; unlike init,
// this method reports no failure to its caller.
void Candy::setType(int type_, int power_) {
  type = type_;
  power = power_;
  const std::string name = getSpriteName(type, power);
  if (!name.empty()) {
    if (!setSpriteFrame(name)) LOG_ERROR("Candy::setType: frame %s is not loaded", name.c_str());
  }
  const std::string overlay = getOverlayName(power);
  // Children are cleared only for a power that has its own overlay. For other powers they stay;
  // setToNormal is the method that drops them without a replacement.
  if (!overlay.empty()) {
    removeAllChildren();
    // The count label is a child too and has just been removed, so the plain pointer is cleared;
    // setCountDown then makes a new label instead of writing to the old one.
    countDownLabel = nullptr;
    addOverlay(overlay);
  }
}

void Candy::setToNormal() {
  removeAllChildren();
  countDownLabel = nullptr;
  power = Power::kPlain;
}

void Candy::setCountDown(int n) {
  countDown = n;
  // The number is kept for every piece, but only a time bomb shows it, so the power must be set
  // before this call. Zero is still shown; -1 is not.
  if (n < 0 || power != Power::kTimeBomb) return;
  if (!countDownLabel) {
    RefPtr<LabelBMFont> label = LabelBMFont::create("", "font/font_bomb.fnt");
    if (!label) return;
    label->setAnchorPoint({0.5f, 0.5f});
    const Size size = getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    addChild(label.get());
    // The pointer owns nothing: the label lives on as a child of the piece, which is why each
    // removeAllChildren here is followed by clearing it.
    countDownLabel = label.get();
  }
  countDownLabel->setString(std::to_string(n));
}

void Candy::remove() {
  // Spawn runs both actions side by side, so they take 0.3 s together, not 0.6 s. Leaving the
  // parent comes last because it may release the piece.
  runAction(Sequence::create({
      Spawn::create({FadeIn::create(0.3), ScaleTo::create(0.3, 0.0f)}),
      CallFunc::create([](Node* self) { self->removeFromParent(); }),
  }));
}
