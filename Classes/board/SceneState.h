// SceneState: the game screen's state, grouped by concern. GameScene holds one of each:
// `map` (the level's tile map and its six layers), `cells` (the 9 x 9 cells: shape and ice, roles,
// portals, the piece of each cell), `display` (the nodes the screen shows the level with), `goals`
// (the level's record, what is left of its moves or time, the score and the goal counters), `turn`
// (the move lock and what a turn has in flight), `outcome` (how the level ends) and `boosters` (the
// armed booster and the purchases). Each group's methods keep it consistent; code outside the board
// reads the fields and changes them only through these methods or GameScene's own.
#pragma once

#include <array>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "board/Candy.h"
#include "engine/ClippingNode.h"
#include "engine/LayoutReader.h"
#include "engine/Node.h"
#include "engine/TMXTiledMap.h"
#include "progress/LevelItem.h"

class GuideLayer;
class LevelState;

// The level's tile map and the layers the set-up reads the cells from. The map is a child of the
// board's frame (display.bottomLayer); the layer pointers point into it and never own.
struct MapLayers {
  // Takes a map and finds its layers by name; a layer the map lacks stays null.
  void use(engine::RefPtr<engine::TMXTiledMap> map);

  engine::RefPtr<engine::TMXTiledMap> tileMap;   // the level's map, shown under the pieces
  engine::TMXLayer* mapTitleLayer = nullptr;     // "title": a tile where the board has a cell
  engine::TMXLayer* mapCandyLayer = nullptr;     // "candy": fixed pieces (removed once placed)
  engine::TMXLayer* mapStartLayer = nullptr;     // "start": producers, segment ends, fruit exits (hidden)
  engine::TMXLayer* mapIceLayer = nullptr;       // "ice": the ice under a cell, one tile per layer count
  engine::TMXLayer* mapBlockLayer = nullptr;     // "block": blockers and locks (removed once placed)
  engine::TMXLayer* mapTransLayer = nullptr;     // "trans": portal entrances and exits (hidden)
};

// The board's 9 x 9 cells, each array indexed x * 9 + y (x the column from the left, y the row from
// the bottom): the shape and ice of each cell, its role in its column, the portals, and the piece it
// holds. Play changes the fields itself; tools and tests change them through the setters, which keep
// a portal and its cells' roles together.
struct BoardCells {
  static constexpr int kBoardSize = 9;
  static constexpr int kCellCount = kBoardSize * kBoardSize;
  static constexpr int kPortalPairs = 9;

  // Every cell a hole with no piece and no role, no portal linked (the set-up's first step).
  void clear();
  // Setters for tools and tests that stage a board; `index` is x * 9 + y.
  void setMask(int index, int mask) { cellMask[index] = mask; }
  void setRole(int index, int role) { cellRole[index] = role; }
  // Points a cell at a piece (or at none); the piece's node stays where it is in the tree.
  void setPiece(int index, Candy* piece) { board[index] = piece; }
  // Points every cell at no piece.
  void clearPieces() { board.fill(nullptr); }
  // Links portal `pair`: a piece at the entrance (x, y) comes out at the exit, and the two cells take
  // the entrance's and the exit's role.
  void setPortal(int pair, engine::Vec2 entrance, engine::Vec2 exit);
  // The dog on the board (null: none).
  void setDog(Candy* dog) { dogCandy = dog; }
  // The count a time bomb brought in by the refill starts from.
  void setTimeBombCountDown(int moves) { dlCountDown = moves; }

  std::array<int, kCellCount> cellMask{};  // a cell's shape: CellMask::kHole, or kPlain plus its ice layers
  // Pieces on the board are children of display.candyLayer, which keeps them alive while they hold a cell.
  std::array<Candy*, kCellCount> board{};  // the piece each cell holds, or null
  // Portal pairs (entrance, exit) as cell positions; (-1, -1) marks an unused pair.
  std::array<std::pair<engine::Vec2, engine::Vec2>, kPortalPairs> portals;
  std::array<int, kCellCount> cellRole{};  // a cell's role in its column (GameScene::CellRole)
  int colourCount = 0;                     // random pieces take colours 1..colourCount (the level's record)
  engine::WeakPtr<Candy> dogCandy;         // the dog on the board, if any
  int dlCountDown = -1;                    // the count new time bombs start from: the last one placed (-1: none)
};

// The nodes of the game screen: bound from the layout by name, or made by the level's set-up. Bound
// members are kept alive by the layout tree; the pointers never own.
struct DisplayNodes {
  // Binds the layout member `memberName` to its field; true when the name is one of the screen's.
  // A member of the wrong kind is reported and left unbound.
  bool bind(const std::string& memberName, engine::Node* node);

  // The layout reader's animation manager (setAnimationManger).
  engine::RefPtr<engine::LayoutAnimationManager> animationManager;
  engine::Node* bottomLayer = nullptr;         // the board's frame: the map and the clipped pieces sit on it
  engine::Node* gameLayer = nullptr;           // the layout's game layer (bound, unused by the board)
  engine::Node* candyLayer = nullptr;          // parent of every piece, inside the clipping
  engine::Node* effectLayer = nullptr;         // particles and glows over the board
  engine::Node* scoreLayer = nullptr;          // one floating score label per cell
  engine::Node* topLayer = nullptr;            // banners over the board
  engine::Node* layerStars = nullptr;          // the score bar's three stars
  engine::Node* lbScore = nullptr;             // the score (a label of any kind)
  engine::Node* lbLeftStep = nullptr;          // moves or seconds left (a label of any kind)
  engine::Node* lbCoins = nullptr;             // the coin balance (a label of any kind)
  engine::Node* lbLabelStep = nullptr;         // "moves" or "time" above lbLeftStep (a label of any kind)
  engine::Node* lbLabelScoreTarget = nullptr;  // the score goal's caption (a label of any kind)
  engine::Node* layerBottom = nullptr;         // the booster bar (buttons and price labels by tag)
  engine::Node* layerTop = nullptr;            // the top bar: moves, score, goal
  engine::Node* layerTargetScore = nullptr;    // goal panel of a score level
  engine::Node* layerTargetIce = nullptr;      // goal panel of an ice level
  engine::Node* layerTargetFruit = nullptr;    // goal panel of a fruit level
  engine::Node* layerTargetRation = nullptr;   // goal panel of a collect level
  engine::ClippingNode* clipNode = nullptr;    // clips the pieces to the board's cells
  engine::Node* clipStencil = nullptr;         // the cells' shape for clipNode
  GuideLayer* guideLayer = nullptr;            // the tutorial overlay on the screen, or null
};

// The level's record and the player's progress towards its goal. Moves, time, score and the goal
// counters change only through play (and the setters below, for tools and tests); the totals are set
// once when the level is built.
struct GoalProgress {
  static constexpr int kTimeLevelSeconds = 120;

  // Whether the level, ended now, would be won: one star and, by goal type, its goal.
  bool reached() const;
  // Every collect target (of the three the panel shows) is collected.
  bool collectedAll() const { return targetLeft[0] <= 0 && targetLeft[1] <= 0 && targetLeft[2] <= 0; }
  // Ice layers broken so far.
  int iceCleared() const { return iceTotal - leftJelly; }
  // Copies the progress into the popups' record (the record's own fields only).
  void fill(LevelState& state) const;
  // Puts back what play changes — moves, time, ice and fruit left, score, counts, targets — from a
  // copy taken earlier (a bot's trial undone); the record and the totals stay.
  void resumeFrom(const GoalProgress& saved);

  // A board filled from outside the map (the scenario runner): ice laid under a cell, a fruit placed.
  void addIce(int layers) { leftJelly += layers; }
  void countFruitOnBoard() { ++inMapFruitCount; }
  // Setters for tools and tests that stage a position; play changes these fields itself.
  void setScore(int points) { score = points; }
  void setMovesLeft(int moves) { leftStep = moves; }
  void setSecondsLeft(int seconds) { lefttime = seconds; }
  void setIce(int total, int left) {
    iceTotal = total;
    leftJelly = left;
  }
  void setIceLeft(int left) { leftJelly = left; }
  void setFruit(std::array<int, 2> total, std::array<int, 2> left) {
    fruitTotal = total;
    leftFruit = left;
  }
  void setFruitLeft(std::array<int, 2> left) { leftFruit = left; }
  void setTargetsLeft(std::array<int, 4> left) { targetLeft = left; }
  void setTargetLeft(int slot, int left) { targetLeft[slot] = left; }
  void setRemovedCount(int removed) { removedCount = removed; }
  void setMovesMade(int moves) { stepsUsed = moves; }
  void setBoostersUsed(int boosters) { propsUsed = boosters; }
  void setExtraCount(int extras) { extraCount = extras; }

  const LevelItem* levelItem = nullptr;  // the level's record (goal type, moves, stars, collect targets)
  int leftStep = 0;                      // moves left
  int lefttime = kTimeLevelSeconds;      // seconds left on a time level
  int iceTotal = 0;                      // ice layers at the start
  int leftJelly = 0;                     // ice layers still on the board
  std::array<int, 2> leftFruit{};        // fruit A and B still to bring down (below 0: more than asked)
  std::array<int, 2> fruitTotal{};       // fruit A and B the level asks for
  int inMapFruitCount = 0;               // fruit pieces now on the board
  int levelMinFruitCount = 0;            // the cap on fruit pieces on the board at once
  int score = 0;                         // the score (GameScene::addScore adds to it)
  std::array<int, 4> targetLeft{};       // collect targets still to collect, by slot
  int removedCount = 0;                  // pieces removed in this level
  int stepsUsed = 0;                     // moves made
  int propsUsed = 0;                     // boosters used (weighted by booster)
  int extraCount = 0;                    // extra moves or time granted
  LevelState* levelState = nullptr;      // the popups' record, once GameScene::getLevelState made it
};

// The pieces falling or sliding, in the order they set off. Every landing of a cascade lists or takes
// off a piece, so each piece knows whether it is listed and neither asks for a pass over the others.
// A piece freed while listed leaves an empty entry behind; anyAlive drops such entries.
class MovingPieces {
 public:
  using Entry = engine::WeakPtr<Candy>;
  // Lists a piece (a listed one stays where it is).
  void emplace_back(Candy* piece);
  // Takes a piece off the list; one not listed is left alone.
  void remove(const Candy* piece);
  // Takes off the piece (if listed) and every entry whose piece has been freed.
  void forget(const Candy* piece);
  // Whether a listed piece still lives; with none, the list is emptied.
  bool anyAlive();
  void clear();

  bool empty() const { return m_entries.empty(); }
  size_t size() const { return m_entries.size(); }
  std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

 private:
  std::vector<Entry> m_entries;
};

// The turn in play: the lock that keeps touches out while a move resolves, the piece under the
// finger, the hint, and the pieces a turn has in flight (moving, waiting bombs, end-bonus picks).
struct TurnState {
  // Drops every reference to a piece leaving the board outside the match path (hints, the touched
  // piece, the machine's target, the lists), and the empty references of the lists.
  void forget(const Candy* candy);
  // At rest nothing is in flight: no touched piece, no machine target, no hint, empty lists.
  void dropInFlight();
  // Puts back the turn's counters and flags from a copy taken earlier (a bot's trial undone).
  void resumeFrom(const TurnState& saved);

  // Setters for tools and tests that stage a turn; play changes these fields itself.
  void setMoveLock(bool held) { poping = held; }
  void setLevelStarted(bool started) { levelStarted = started; }
  void setTouched(Candy* piece) { touchedCandy = piece; }
  void setHint(int slot, Candy* piece) { hintCandies[slot] = piece; }
  void setMachineTarget(Candy* piece) { machineTarget = piece; }

  engine::WeakPtr<Candy> touchedCandy;  // the piece under the finger since touch-down
  bool poping = false;        // the move lock: a move or a booster is resolving; touches are ignored
  bool hasShowIn = false;     // the intro has ended; touches are accepted
  bool levelStarted = false;  // the first swap has been made
  bool chocolateHit = false;  // a chocolate was destroyed since the last swap (it does not spread)
  std::array<engine::WeakPtr<Candy>, 9> hintCandies;     // the hint's pieces (slots 0..2 used)
  MovingPieces movingCandies;                            // pieces falling or sliding
  std::list<engine::WeakPtr<Candy>> pendingBombs;        // bombs waiting for their second blast
  std::list<engine::WeakPtr<Candy>> pendingDoubleBombs;  // the bomb + bomb pair's bombs waiting
  std::list<engine::WeakPtr<Candy>> awardCandies;        // the end bonus's picks
  int movingCount = 0;                                   // pieces in motion (the refill's count)
  int dropSoundCombo = 0;                                // the cascade depth whose landing sound has played
  int dlToSpawn = 0;                                     // time bombs to bring in with the next new pieces
  int noSolutionCount = 0;                               // failed hint searches in a row
  int lastStep = -1;                                     // moves left at the last processed end of turn
  engine::WeakPtr<Candy> machineTarget;                  // the piece a machine is turning into a blocker
};

// How the level ends: the end bonus, the end sequence and the decided result.
struct LevelOutcome {
  // Puts back the flags from a copy taken earlier (a bot's trial undone).
  void resumeFrom(const LevelOutcome& saved) { *this = saved; }
  // Setter for tests that stage the end bonus; play sets it itself.
  void setAwarding(bool running) { awarding = running; }

  bool awarding = false;     // the end bonus is running
  bool isFinish = false;     // the level is in its end sequence (bonus, banner, popup)
  bool finished = false;     // the result of the level is decided
  bool clockRanOut = false;  // a time level's clock reached 0 (kept until extra time is granted)
  bool levelWon = false;     // the decided result (meaningful while finished is set)
  bool lifeTaken = false;    // the first swap took a life (spendStartLife)
};

// The in-level boosters: the one armed for the next touch, and how many of each priced booster this
// level bought (each purchase raises the next price).
struct BoosterState {
  // Arms a booster for the next touch (GameScene::PropType; kPropNone disarms).
  void arm(int propType) { m_propType = propType; }

  int m_propType = 0;     // the armed booster (GameScene::PropType)
  int hammerBought = 0;   // hammers bought in this level
  int fruitBought = 0;    // fruit boosters bought in this level
  int shuffleBought = 0;  // shuffles bought in this level
};
