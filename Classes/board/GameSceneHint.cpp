// GameScene, hints and shuffle: whenever the board comes to rest for the player, one swap that makes
// a line of three is looked for. Found, its three pieces blink after five idle seconds; not found, a
// banner says no swap is possible, the plain pieces are recoloured and the search runs again. Five
// failed searches in a row lose the level.
//
// The move lock `poping` is the search's from the moment it is entered until a search succeeds (or
// the level is lost): the player cannot swap on a board that is being shuffled.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "services/LocalizedText.h"

using namespace engine;

namespace {

constexpr double kHintIdleSeconds = 5.0;
constexpr double kHintBlinkSeconds = 2.0;
constexpr int kHintBlinks = 2;
constexpr double kBannerMoveSeconds = 0.5;
constexpr double kBannerStaySeconds = 1.0;
constexpr double kShuffleSearchDelay = 1.0;
constexpr double kGrowInWait = 0.1;
constexpr double kGrowInSpread = 0.3;
constexpr double kGrowInSeconds = 0.25;
constexpr const char* kNoSwapBannerName = "noSwapBanner";

// One pattern of the search: P at (x, y), Q at P + q; the gap at P + gap must hold a movable piece;
// the sources are tried in order, the first of them logged when it succeeds.
struct Pattern {
  int qx, qy;
  int gapX, gapY;
  int sources[3][2];
  int sourceCount;
  bool logFirst;
};

// Horizontal patterns (H1a, H1b, H2), then vertical (V1a, V1b, V2): the order decides which hint is
// shown when several moves exist.
constexpr Pattern kHorizontal[] = {
    {1, 0, 2, 0, {{2, 1}, {2, -1}, {3, 0}}, 3, true},     // pair, gap to its right
    {1, 0, -1, 0, {{-1, 1}, {-1, -1}, {-2, 0}}, 3, true},  // pair, gap to its left
    {2, 0, 1, 0, {{1, 1}, {1, -1}, {0, 0}}, 2, false},     // P _ Q
};
constexpr Pattern kVertical[] = {
    {0, 1, 0, 2, {{1, 2}, {-1, 2}, {0, 3}}, 3, true},      // pair, gap above
    {0, 1, 0, -1, {{1, -1}, {-1, -1}, {0, -2}}, 3, true},  // pair, gap below
    {0, 2, 0, 1, {{1, 1}, {-1, 1}, {0, 0}}, 2, false},     // P _ Q
};

}  // namespace

void GameScene::findSolutionRetry() {
  // A decided level takes no more moves: the search that would have ended the turn just lets go.
  if (outcome.finished) {
    turn.poping = false;
    return;
  }
  if (outcome.isFinish) return;  // the end sequence owns the board
  if (findSolution()) {
    turn.noSolutionCount = 0;
    turn.poping = false;
    // Time that ran out while the lock was held ends the turn now, or the level would freeze at 00:00.
    if (outcome.clockRanOut && !outcome.finished && !outcome.isFinish) onHintHide(nullptr);
    return;
  }
  LOG_DEBUG("findSolutionRetry not find solution");
  ++turn.noSolutionCount;
  if (turn.noSolutionCount > kMaxFailedSearches) {
    turn.poping = false;
    failLevelAtOnce();
    return;
  }
  turn.poping = true;
  showNoSwapBanner();
}

void GameScene::showNoSwapBanner() {
  const Size window = Director::getInstance().getWinSize();
  RefPtr<Sprite> banner = display.topLayer ? Sprite::create("images/bg_banner_noswap.png") : nullptr;
  if (display.topLayer && !banner) banner = Sprite::createEmpty();
  if (!banner) {
    // No screen to show it on (a bare test scene): the shuffle follows at once.
    onShowNoSwap(nullptr);
    return;
  }
  banner->setName(kNoSwapBannerName);
  const Size size = banner->getContentSize();
  if (RefPtr<LabelBMFont> label = LabelBMFont::create(LocalizedText("ts_no_swap_fruit"), "font/font_banner_small.fnt",
                                                      TextHAlignment::Center)) {
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(size.width / 2, size.height / 2);
    banner->addChild(label.get());
  }
  const Vec2 above(window.width / 2, window.height + size.height / 2);
  banner->setPosition(above);
  display.topLayer->addChild(banner.get());
  banner->runAction(Sequence::create({
      MoveTo::create(kBannerMoveSeconds, Vec2(window.width / 2, window.height / 2)),
      DelayTime::create(kBannerStaySeconds),
      MoveTo::create(kBannerMoveSeconds, above),
      CallFunc::create([this](Node* self) { onShowNoSwap(self); }),
  }));
}

bool GameScene::findSolution() {
  auto movableAt = [this](int x, int y) -> Candy* {
    Candy* piece = isValidCandyXY(x, y) ? candyAt(x, y) : nullptr;
    return piece && piece->canMove() ? piece : nullptr;
  };
  auto tryPatterns = [&](const Pattern* patterns, size_t count, int x, int y, Candy* p) {
    for (size_t i = 0; i < count; ++i) {
      const Pattern& pattern = patterns[i];
      Candy* q = candyAt(x + pattern.qx, y + pattern.qy);
      if (!q || q->type != p->type) continue;
      if (!movableAt(x + pattern.gapX, y + pattern.gapY)) continue;
      for (int k = 0; k < pattern.sourceCount; ++k) {
        const int sx = x + pattern.sources[k][0];
        const int sy = y + pattern.sources[k][1];
        Candy* source = movableAt(sx, sy);
        if (!source || source->type != p->type) continue;
        if (k == 0 && pattern.logFirst) LOG_DEBUG("findSolution x: %d, y: %d, newx: %d, newy: %d", x, y, sx, sy);
        promptCandys(p, q, source);
        return true;
      }
    }
    return false;
  };
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      Candy* p = movableAt(x, y);
      if (!p || !p->isBasicType()) continue;
      if (x + 1 <= 8 && isValidCandyXY(x + 1, y) && tryPatterns(kHorizontal, std::size(kHorizontal), x, y, p)) {
        return true;
      }
      if (y + 1 <= 8 && isValidCandyXY(x, y + 1) && tryPatterns(kVertical, std::size(kVertical), x, y, p)) {
        return true;
      }
    }
  }
  // The patterns only see lines whose first piece can move, and no special pairs: a board is stuck
  // only when no swap at all would be resolved, or the player would lose with a move in hand.
  return hintAnyResolvingSwap();
}

namespace {

using RestingTypes = GameScene::RestingColours;

// The cells of the line of three or more through (x, y) on `types`, the cell itself first; just the
// cell when there is no line.
std::vector<int> lineThrough(const RestingTypes& types, int x, int y) {
  const int t = types.at(x, y);
  std::vector<int> cells{GameScene::cellIndex(x, y)};
  if (!PieceCodes::isColour(t)) return cells;
  std::vector<int> across, down;
  for (int i = x - 1; types.at(i, y) == t; --i) across.push_back(GameScene::cellIndex(i, y));
  for (int i = x + 1; types.at(i, y) == t; ++i) across.push_back(GameScene::cellIndex(i, y));
  for (int j = y - 1; types.at(x, j) == t; --j) down.push_back(GameScene::cellIndex(x, j));
  for (int j = y + 1; types.at(x, j) == t; ++j) down.push_back(GameScene::cellIndex(x, j));
  if (across.size() >= 2) cells.insert(cells.end(), across.begin(), across.end());
  if (down.size() >= 2) cells.insert(cells.end(), down.begin(), down.end());
  return cells;
}

// How many cells next to `slot`, `step` apart, show colour t in a row (two are enough); the border's
// -1 ends every run inside the array.
int runFrom(const RestingTypes& types, int slot, int step, int t) {
  if (types[slot + step] != t) return 0;
  return types[slot + 2 * step] == t ? 2 : 1;
}

// Whether a line of three or more runs through the cell at `slot`: lineThrough's rule with no list of
// cells, since the bot and the hint ask it for every pair of neighbours after every move.
bool makesLine(const RestingTypes& types, int slot) {
  const int t = types[slot];
  if (!PieceCodes::isColour(t)) return false;
  constexpr int kRow = RestingTypes::kStride;
  return runFrom(types, slot, -kRow, t) + runFrom(types, slot, kRow, t) >= 2 ||
         runFrom(types, slot, -1, t) + runFrom(types, slot, 1, t) >= 2;
}

}  // namespace

GameScene::RestingColours GameScene::restingColours() const {
  RestingColours colours;
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      const Candy* c = cells.board[cellIndex(x, y)];
      if (!c || c->busy) continue;
      unsigned kind = 0;
      if (c->canMove()) {
        kind = RestingColours::kSwappable | (c->isSpecial() ? RestingColours::kSpecial : 0u) |
               (c->power == Power::kColourBomb ? RestingColours::kColourBomb : 0u) |
               (c->isBasicType() ? RestingColours::kBasic : 0u);
      }
      colours.set(x, y, c->type, kind);
    }
  }
  return colours;
}

bool GameScene::swapResolves(int ax, int ay, int bx, int by) const {
  RestingColours colours = restingColours();
  return swapResolves(colours, ax, ay, bx, by);
}

bool GameScene::swapResolves(RestingColours& colours, int ax, int ay, int bx, int by) const {
  if (!isValidXY(ax, ay) || !isValidXY(bx, by)) return false;
  const int slotA = RestingColours::slot(ax, ay);
  const int slotB = RestingColours::slot(bx, by);
  const unsigned a = colours.kind(slotA);
  const unsigned b = colours.kind(slotB);
  if (!(a & RestingColours::kSwappable) || !(b & RestingColours::kSwappable)) return false;
  // The same order as the swap's resolution: a pair of specials, a colour bomb with a colour, lines.
  if (a & b & RestingColours::kSpecial) return true;
  if (((a & RestingColours::kColourBomb) && (b & RestingColours::kBasic)) ||
      ((b & RestingColours::kColourBomb) && (a & RestingColours::kBasic))) {
    return true;
  }
  colours.trade(slotA, slotB);
  const bool line = makesLine(colours, slotA) || makesLine(colours, slotB);
  colours.trade(slotA, slotB);
  return line;
}

bool GameScene::hintAnyResolvingSwap() {
  RestingColours colours = restingColours();
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      const int neighbours[2][2] = {{x + 1, y}, {x, y + 1}};
      for (const auto& n : neighbours) {
        if (!swapResolves(colours, x, y, n[0], n[1])) continue;
        Candy* a = candyAt(x, y);
        Candy* b = candyAt(n[0], n[1]);
        // The two swapped pieces, and for a line one more piece of it; a pair of specials is two.
        RestingTypes types = colours;
        types.trade(RestingColours::slot(x, y), RestingColours::slot(n[0], n[1]));
        std::vector<int> line = lineThrough(types, n[0], n[1]);
        if (line.size() < 3) line = lineThrough(types, x, y);
        Candy* pieces[3] = {a, b, nullptr};
        if (line.size() >= 3) pieces[2] = cells.board[line[1]] == a || cells.board[line[1]] == b ? cells.board[line[2]] : cells.board[line[1]];
        startHint(pieces, pieces[2] ? 3 : 2);
        return true;
      }
    }
  }
  return false;
}

void GameScene::promptCandys(Candy* a, Candy* b, Candy* c) {
  Candy* pieces[3] = {a, b, c};
  startHint(pieces, 3);
}

void GameScene::startHint(Candy* const* pieces, int count) {
  cancelPromptCandys();
  for (int slot = 0; slot < count; ++slot) {
    const Candy* piece = pieces[slot];
    if (!piece || !isObjectValid(piece) || piece->busy) return;
  }
  const Candy* a = pieces[0];
  const Candy* b = pieces[1];
  if (count == 3) {
    LOG_DEBUG("promptCandys candy1: %d,%d, candy2: %d,%d, candy3: %d,%d", a->getX(), a->getY(), b->getX(), b->getY(),
              pieces[2]->getX(), pieces[2]->getY());
  } else {
    LOG_DEBUG("promptCandys candy1: %d,%d, candy2: %d,%d", a->getX(), a->getY(), b->getX(), b->getY());
  }
  for (int slot = 0; slot < count; ++slot) {
    Candy* piece = pieces[slot];
    turn.hintCandies[slot] = piece;
    piece->hintSlot = slot;
    RefPtr<Action> blink = RepeatForever::create(Sequence::create(
        {DelayTime::create(kHintIdleSeconds), Blink::create(kHintBlinkSeconds, kHintBlinks), Show::create()}));
    blink->setTag(kHintBlinkTag);
    piece->runAction(blink.get());
  }
}

void GameScene::cancelPromptCandys() {
  for (WeakPtr<Candy>& hint : turn.hintCandies) {
    if (Candy* piece = hint.get()) {
      piece->stopActionByTag(kHintBlinkTag);
      piece->setVisible(true);
      piece->hintSlot = -1;
    }
    hint.reset();
  }
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      Candy* piece = candyAt(x, y);
      if (!piece || !piece->mayHaveActions() || !piece->getActionByTag(kHintBlinkTag)) continue;
      piece->stopActionByTag(kHintBlinkTag);
      piece->setVisible(true);
      piece->hintSlot = -1;
      LOG_DEBUG("cancelPromptCandys: %d, %d", x, y);
    }
  }
}

void GameScene::onShowNoSwap(Node* banner) {
  if (banner) banner->removeFromParent();
  // A level decided while the banner was up (the quit popup's ending) is not shuffled any more.
  if (outcome.finished) {
    turn.poping = false;
    return;
  }
  shuffleCandys();
}

void GameScene::shuffleCandys() {
  LOG_DEBUG("shuffleCandys");
  cancelPromptCandys();
  // The shuffle holds the lock until its later search finds a move (a shuffle booster takes it here).
  turn.poping = true;
  RandomSource& random = RandomSource::shared();
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      Candy* piece = isValidCandyXY(x, y) ? candyAt(x, y) : nullptr;
      if (!piece || !isObjectValid(piece) || !piece->isPlainColour()) continue;
      // A colour is forbidden where two pieces of it already stand in a row next to this cell; cells
      // visited earlier show their new colours.
      bool forbidden[7] = {};
      const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& d : steps) {
        if (!isValidXY(x + 2 * d[0], y + 2 * d[1])) continue;
        const Candy* far = candyAt(x + 2 * d[0], y + 2 * d[1]);
        const Candy* near = candyAt(x + d[0], y + d[1]);
        if (far && near && far->isBasicType() && far->type == near->type) forbidden[far->type] = true;
      }
      int allowed[6];
      int count = 0;
      for (int colour = PieceType::kFirstColour; colour <= cells.colourCount && colour <= PieceType::kLastColour; ++colour) {
        if (!forbidden[colour]) allowed[count++] = colour;
      }
      if (count > 0) piece->setType(allowed[random.nextIndex(count)], Power::kPlain);
    }
  }
  for (int idx = 0; idx < kCellCount; ++idx) {
    Candy* piece = cells.board[idx];
    if (!piece || !isObjectValid(piece)) continue;
    piece->setOpacity(0);
    piece->setScale(0.5f);
    const double wait = kGrowInWait + kGrowInSpread * random.nextDouble();
    piece->runAction(Sequence::create(
        {DelayTime::create(wait), Spawn::create({FadeIn::create(kGrowInSeconds), ScaleTo::create(kGrowInSeconds, 1.0f)})}));
  }
  runAfter(kShuffleSearchDelay, [this] { findSolutionRetry(); });
}

