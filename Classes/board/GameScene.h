// GameScene: the game screen and the record of the level in play.
//
// One object holds the 9 x 9 board of cells and pieces, the map layers it was built from, the goal
// counters, the flags that gate input and the display nodes. The state is grouped by concern in the
// structs of board/SceneState.h — `map` (the tile map and its layers), `cells` (shape, ice, roles,
// portals, the piece of each cell), `display` (nodes), `goals` (record, moves, time, score, goal
// counters), `turn` (move lock, touched piece, what a turn has in flight), `outcome` (end bonus, end
// sequence, result), `boosters` (the armed booster, purchases) — each with the methods that keep it
// consistent. Cells are addressed (x, y): x the column
// 0..8 from the left, y the row 0..8 from the bottom; every per-cell array is indexed x * 9 + y. The
// implementation is split by concern, one file each: GameScene.cpp (record, geometry, creation,
// callbacks), GameSceneSetup.cpp (building the level from its map), GameSceneDisplay.cpp (HUD, goal
// panel, banner, floating scores), GameSceneTouch.cpp (touches and swaps), GameScenePairs.cpp (two
// specials swapped together), GameSceneMatch.cpp (lines, removals, scores), GameSceneEffects.cpp
// (stripes, bombs, colour bombs), GameSceneRefill.cpp (falling, portals, producers, the settle
// step), GameSceneTurn.cpp (the end of turn, obstacles), GameSceneHint.cpp (hints, dead board,
// shuffle), GameSceneFinish.cpp (moves, clock, finish), GameSceneBonus.cpp (end bonus),
// GameSceneBoosters.cpp (boosters) and GameSceneGuide.cpp (tutorial). docs/board.md walks a move
// through them; board/PieceCodes.h names the stored codes.
#pragma once

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/Candy.h"
#include "board/GuidePlacement.h"
#include "board/SceneState.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LayoutReader.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TMXTiledMap.h"
#include "engine/Touch.h"
#include "progress/LevelItem.h"
// --- goals and finish: the level's record for the popups ---
#include "board/LevelState.h"

class GuideLayer;
class LevelState;

class GameScene : public engine::Layer,
                  public engine::LayoutSelectorResolver,
                  public engine::LayoutMemberBinder,
                  public engine::LayoutLoadListener,
                  public engine::LayoutAnimationDelegate,
                  public engine::MultiTouchHandler {
 public:
  static constexpr int kBoardSize = BoardCells::kBoardSize;
  static constexpr int kCellCount = BoardCells::kCellCount;
  static constexpr float kCellSize = 35;
  static constexpr int kPortalPairs = BoardCells::kPortalPairs;
  // Slots of the collect panel; a record may name a fourth target that has no slot.
  static constexpr int kCollectSlots = 3;
  // The collect panel's icons: three with their counts beside them fit the top bar at this scale.
  static constexpr float kCollectIconScale = 0.42f;
  static constexpr int kTimeLevelSeconds = GoalProgress::kTimeLevelSeconds;

  // Cell roles in a column (cellRole).
  enum CellRole : int {
    kRoleNone = 0,
    kRoleStart = 1,     // producer
    kRoleEnd = 2,       // segment bottom
    kRoleFruitEnd = 3,  // fruit exit
    kRolePortalIn = 4,
    kRolePortalOut = 5,
    kRoleBegin = 6,     // segment top without production
  };

  // Depths on the screen.
  static constexpr int kClipDepth = 0;
  static constexpr int kEffectDepth = 50;
  static constexpr int kScoreDepth = 60;
  static constexpr int kTopDepth = 70;
  static constexpr int kPopupDepth = 200;

  // Fills the board in place of the level's map (the scenario runner): called by the set-up after the
  // board nodes exist and every cell has been cleared, instead of reading the map's cells.
  using BoardFiller = std::function<void(GameScene&)>;
  // What a screen is built from when it is not the stored level: a level record of its own, a map of
  // its own and a filler. Any part left empty comes from the stored level as in play.
  struct LevelPreset {
    std::shared_ptr<LevelItem> levelItem;
    engine::RefPtr<engine::TMXTiledMap> tileMap;
    BoardFiller fillBoard;
  };

  // A new scene holding the game screen of the current level (GameData's mode and level).
  static engine::RefPtr<engine::Scene> scene();
  // Replaces the running scene with scene() once the board's pictures and maps are there (a web
  // page may still be fetching them); taps made while it waits start nothing more.
  static void enterWhenAssetsArrived();
  // The game screen of level N in the normal mode: sets GameData's current level and mode, then scene().
  static engine::RefPtr<engine::Scene> createScene(int level);
  // A scene whose screen is built from a preset (tools and tests).
  static engine::RefPtr<engine::Scene> sceneWithPreset(LevelPreset preset);
  // Reads "GameScene.ccbi" with this class registered for its root; null (logged) when it cannot.
  static engine::RefPtr<GameScene> node();
  static engine::RefPtr<GameScene> node(LevelPreset preset);
  // Constructs and initialises one screen object (the layout reader's factory).
  static engine::RefPtr<GameScene> create();

  ~GameScene() override;

  // --- geometry ---
  // The centre of cell (x, y) in the board's own space (35 points a cell, from the bottom left).
  static engine::Vec2 xyToBoxPos(int x, int y);
  static int tileCoorYToPosY(int row) { return 8 - row; }
  static int posYToTileCoorY(int row) { return 8 - row; }
  static bool isValidXY(int x, int y) { return x >= 0 && x <= 8 && y >= 0 && y <= 8; }
  // The index of cell (x, y) in every per-cell array of `cells`.
  static int cellIndex(int x, int y) { return x * kBoardSize + y; }
  bool isValidCandyXY(int x, int y) const { return isValidXY(x, y) && cells.cellMask[cellIndex(x, y)] > CellMask::kHole; }

  // --- board operations ---
  // Puts a new piece into an empty cell; an occupied cell (or a pair with no picture) is left as it is.
  void addCandy(int x, int y, int type, int power, int countDown);
  void addCandy(int x, int y, int type, int power) { addCandy(x, y, type, power, -1); }
  // The piece in a cell, or null (also for cells off the board).
  Candy* candyAt(int x, int y) const { return isValidXY(x, y) ? cells.board[cellIndex(x, y)] : nullptr; }
  // Present and alive: the piece still lives, is still in the tree and still holds its cell. Never reads
  // a freed piece.
  bool isObjectValid(const engine::WeakPtr<Candy>& candy) const;
  // The same for a plain pointer: only compared against the board's cells, never read unless found there.
  bool isObjectValid(const Candy* candy) const;
  // isObjectValid for a piece known to be alive (just taken from a weak pointer): its own cell is read
  // first, and only a piece not found there is looked for over the whole board.
  bool holdsItsCell(const Candy& alive) const;
  // A cell of the board's shape: clipped in, and counted for the centring (the set-up and presets).
  void markCellShape(int x, int y);

  // --- display (GameSceneDisplay.cpp) ---
  // Shows the score and lights the score bar's stars for it.
  void updateScore();
  // Shows the coin balance.
  void updateCoins();
  // Shows the goal panel's counts: the score goal, ice broken, fruit and collect targets left.
  void updateTargetShow();
  // Makes the floating score label of every cell (one per cell, reused by showScore).
  void initScoreLabels();
  void onShowIn(engine::Node* banner);
  // The one-second clock of a time level: counts down and shows the time left.
  void onUpdate(float dt);
  void onBack();
  // The lit stars for the current score (the catalogue's star rule).
  int getStars() const;

  // --- the platform's callbacks ---
  void onEnter() override;
  void onExit() override;
  engine::MenuHandler onResolveMenuItemSelector(engine::Node* target, const std::string& selector) override;
  engine::ControlHandler onResolveControlSelector(engine::Node* target, const std::string& selector) override;
  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;
  void onNodeLoaded(engine::Node* node) override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void setAnimationManger(engine::LayoutAnimationManager* manager);
  // The booster bar's buttons (the boosters themselves are another concern).
  void onButtonClicked(engine::Node* sender);
  // The level number the set-up chose.
  int getLevel() const { return m_level; }

  // --- the screen's state, by concern (board/SceneState.h) ---
  MapLayers map;         // the level's tile map and the layers its cells are read from
  BoardCells cells;      // the cells: shape, ice, roles, portals, pieces
  DisplayNodes display;  // the nodes the level is shown with
  GoalProgress goals;    // the level's record, moves and time left, score and goal counters
  TurnState turn;        // the move lock, the touched piece and what the turn has in flight
  LevelOutcome outcome;  // the end bonus, the end sequence and the level's decided result
  BoosterState boosters;  // the armed booster and the purchases of this level

  // --- matching and scoring (GameSceneMatch.cpp) ---
  // Match check centred on a piece still on the board: removes its lines, makes the special the shape
  // earns and shows the points; true when a line of three or more was found.
  bool getResult(Candy* candy, int combo);
  // getResult for a piece known to hold its cell.
  bool resolveLinesThrough(Candy& candy, int combo);
  // Removes (or damages) the piece of a cell; the points it earned, its damaged neighbours' included.
  // With showScore each piece shows and adds its own points once.
  int removeCandy(int x, int y, bool showScore);
  int removeCandy(int x, int y) { return removeCandy(x, y, false); }
  // The extent of the lines of one colour through a cell: columns left..right, rows down..up.
  struct LineSpan {
    int left, right, down, up;
    int width() const { return right - left + 1; }
    int height() const { return up - down + 1; }
  };
  // One cell of a line, held by the piece that matched so that a cell refilled or changed meanwhile
  // is left alone.
  struct RunCell {
    int x, y;
    engine::WeakPtr<Candy> piece;
  };
  LineSpan lineSpanAt(int x, int y, int colour) const;
  // The cells of the lines of three or more in a span, each once.
  std::vector<RunCell> runCells(const LineSpan& span, int x, int y) const;
  // Removes the plain pieces of the lines and sets off their specials; the points of the removals.
  int clearLines(const std::vector<RunCell>& run);
  // The bonus a line's shape earns and the special it leaves (created, kPlain for none).
  int lineBonus(const LineSpan& span, int combo, int& created) const;
  // The ice of a cell loses a layer; the points for it (0 without ice).
  int breakIce(int x, int y);
  // The points a piece's own removal adds for what it is (blocker, chocolate, time bomb, lock), and
  // what it sets going: a chocolate destroyed, a time bomb to spawn again, a bonus piece's seconds.
  int removalBonus(int type, int power, int x, int y);
  // A colour piece removed hits the four pieces around it that are not in the lines being removed;
  // the points of those it removes.
  int damageNeighbours(const Candy* candy, bool showScorePopup);
  // One hit on a neighbour that stays: a blocker loses a layer, a box opens, the dog falls asleep.
  void hitNeighbour(Candy* next);
  // The piece stops being a hint piece.
  void forgetHint(Candy* candy);
  // A layered blocker loses a layer or a lock opens, the piece staying; false when neither applies.
  bool peelLayerOrLock(Candy* candy);
  // The piece leaves the board for good and counts: removed pieces and the collect targets.
  void takeOffBoard(Candy* candy, int type, int power, int state);
  // A score popup on the cell, then the points added.
  void showScore(int x, int y, int type, int points);
  void addScore(int points);
  // Counts a pair of specials swapped together (a CollectCode such as kBombAndBomb) towards the collect goal.
  void updateRationPower(int code);
  // One piece towards collect target `target`; a target met stays at zero.
  void collectOne(int target);

  // --- touch and swapping (GameSceneTouch.cpp) ---
  void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
  void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;
  // Swaps two adjacent pieces; recover animates a swap back. Refuses pieces gone, busy or unmovable.
  void swapCandy(Candy* a, Candy* b, bool recover);
  // The swap has arrived: a pair of specials, a colour bomb with a colour, or the lines of both
  // pieces (the move counted, the refill started); nothing of these swaps back.
  void onSwapEnd(Candy* a, Candy* b);
  // The swap back has arrived: the search runs again (or the end of turn, when the clock ran out).
  void onSwapRecoverEnd(Candy* a, Candy* b);

  // --- refill and cascade (GameSceneRefill.cpp) ---
  // One refill pass over the board; true when the board was still and the settle step ran.
  bool clearResult(int combo);
  // Sets pieces falling, dropping in and sliding into the empty cells; true when something moved.
  bool fillEmptyCells(int combo);
  // Refills one column segment; true when something was set in motion.
  bool clearResult(int x, int top, int bottom, int combo);
  // The nearest cell above y (up to top) holding a piece, or -1.
  int firstPieceAbove(int x, int y, int top) const;
  // Moves a piece down its column from fromY into the empty cell toY and starts its fall; true when
  // it was already falling (it is sent on from where it is).
  bool fallInto(Candy* piece, int x, int fromY, int toY, int combo);
  // The portal whose exit is (x, top) brings the piece at its entrance over; true when one came.
  bool bringThroughPortal(int x, int top, int combo);
  // A piece landed (or slid, or came through a portal): it slides on diagonally, or it rests and is
  // tested for a line with the combo one higher, and the refill runs again. `candy` is alive (its
  // action's weak pointer was just read); whether it still holds its cell is asked here.
  void onClearEnd(Candy* candy, int combo);
  // The settle step: waiting bombs, praise, end of turn; only once nothing moves and no timed effect waits.
  bool onClearEndFinish(int combo);
  // Slides a piece diagonally into an empty cell; its landing runs onClearEnd.
  void moveCandy(int fromX, int fromY, int toX, int toY, int combo);
  // Slides one resting piece diagonally down into an empty cell nothing can fill from above; true
  // when one was set sliding.
  bool checkMove();
  // Whether a producer or a portal exit above the cell (with nothing fixed between) can fill it.
  bool isUpperCanProduce(int x, int y) const;
  // A fruit resting on a fruit exit leaves the board and counts; true when one left.
  bool removeXR(int x, int y);
  // Takes one move after a resolved swap or colour-bomb effect.
  void removeStep();
  // The end of turn, run once a move has settled (the name is the system's own: it also hides the
  // praise banner `node`): the tutorial steps on, the end bonus and the finish test decide, the
  // obstacles take their turn and the hint and dead-board search closes the turn.
  void onHintHide(engine::Node* node);
  // Whether this end of turn is processed: a move was counted, the hammer was used, the end sequence
  // runs or a time level's clock has run out.
  bool turnTookAMove() const;
  // The end bonus, then the finish test: true when the level is over or in its end sequence.
  bool levelEndsThisTurn();
  // The turn ends with no search: the move lock is released and an armed booster dropped.
  void endTurnWithoutSearch();
  // The obstacles' turns in order — time bombs, chocolate, machines, the dog — then the search.
  void runObstacleTurns();
  void onHideMe(engine::Node* node);
  void onRemoveMe(engine::Node* node);
  // Timed effects (colour-bomb strikes and finish, the big cross, the colour bomb + bomb pops) not yet
  // done; the board settles only when none is pending and nothing moves.
  int pendingEffects() const { return m_pendingEffects; }
  // The deepest cascade of the current (or last) move: 1 for the swap's own lines.
  int turnCombo() const { return m_turnCombo; }

  // --- special effects (GameSceneEffects.cpp) ---
  // The chain rule: an effect from (originX, originY) reaches the piece at (x, y): a removable piece
  // (or the origin's own) is removed, a special fires (a colour bomb on a colour drawn at random), a
  // bomb that fired in this chain already waits for the settle.
  void popChain(int originX, int originY, int x, int y);
  // A row stripe at the cell goes off: every piece of its row is struck.
  void popH(int x, int y);
  // A column stripe at the cell goes off: every piece of its column is struck.
  void popS(int x, int y);
  // A bomb at the cell goes off: the 3 x 3 square is struck and the bomb waits for its second blast.
  void popBZ(int x, int y);
  // A colour bomb at the cell strikes every piece of `colour`, each after its glow has flown there.
  void popCS(int x, int y, int colour);
  // A colour bomb's strike: a glow of the struck colour flies from `from` (in effectLayer) to the cell.
  void sendStrikeGlow(engine::Vec2 from, int toX, int toY, int colour);
  void delayPopChain(engine::Node* sender, int packedCell);
  void delayPopCSFinish();
  void onCandyHBiged(Candy* stripe);
  void onCandyHPoped(Candy* stripe);
  void onCandySBiged(Candy* stripe);
  void onCandySPoped(Candy* stripe);

  // --- goals, moves, clock and finish (GameSceneFinish.cpp) ---
  // The level's progress for the popups: made on the first call, refreshed on every call, owned here.
  LevelState* getLevelState();
  // Grants n more moves (ten seconds on a time level, whatever n) and reopens a decided level.
  void addStep(int n);
  // Whether the level, ended now, would be won: one star and, by goal type, its goal.
  bool goalReached() const;
  // The finish test, run by the end of turn right after the end-bonus decision; true when the level
  // is over (decided now or before).
  bool judgeFinish();
  // The one decision every ending goes through: sets finished and isFinish, stops the clock and
  // remembers the result. False (nothing done) when the level was already decided.
  bool decideLevel(bool won);
  // An ending with no continue offer (a time bomb gone off, the fifth failed search): decides the
  // level lost and shows the failure banner; nothing when the level was already decided.
  void failLevelAtOnce();
  void showFinishBar(bool win);
  void onShowFinishBar(engine::Node* banner, bool win);
  void stageWin();
  void stageFail();
  // The loss's bookkeeping: in challenge mode the challenge level drops and its status is set; the
  // level's mission is reported failed. Once per decided loss.
  void applyLossBookkeeping();
  // The first swap's life (unless "noLife" is "1"): taken in challenge mode or on the highest open
  // level, and remembered so that a win gives back only a life that was taken.
  void spendStartLife();
  // Back and settings act only while the level is undecided and not in its end sequence.
  bool acceptsBack() const { return !outcome.finished && !outcome.isFinish; }
  // Coins for a win: removed pieces / 100, at most 4 - |colours - 6|, at least 1.
  static int coinsForWin(int removedPieces, int colours);
  // The interstitial rule for the online parameter "ad_cp_freq" and the count of finished levels.
  static bool interstitialDue(const std::string& adCpFreq, int maxLevel, int playCount);

  // --- tutorial guide (GameSceneGuide.cpp) ---
  // Above the board and its bars, below the popups: settings opened during a step covers the guide.
  static constexpr int kGuideDepth = 150;
  // Shows guide `id` (a level number, or 1001..1003 for the boosters) above the board as guideLayer;
  // an earlier guide still on the screen leaves first.
  void showGuideLayer(int id);
  // At the end of the intro: the level's own guide when the stored guide level is below the stage
  // number and the stage is at most 1005.
  void openLevelGuide();
  // Taking a move: the guide hides while the move resolves.
  void hideGuide();
  // The stretch of the screen's height between the booster bar and the top bar, where the guide's
  // text box may go.
  guideplacement::Span heightBetweenBars() const;
  // The end of turn: an active guide shows its next step; one that has ended leaves the screen.
  void advanceGuide();

  // --- in-level boosters (GameSceneBoosters.cpp) ---
  enum PropType : int { kPropNone = 0, kPropHammer = 1, kPropFruit = 2 };
  // Tags in layerBottom: the buttons, and the price labels of the three boosters.
  enum BoosterTag : int {
    kTagSettings = 0,
    kTagHammer = 1,
    kTagFruit = 2,
    kTagShuffle = 3,
    kTagCoins = 4,
    kTagHammerPrice = 11,
    kTagFruitPrice = 12,
    kTagShufflePrice = 13,
  };
  // The booster bar's button with this tag was pressed.
  void onBoosterButton(int tag);
  // The price of the next purchase: hammer 10, fruit booster 15, shuffle 5, each 5 more per purchase.
  int propPrice(int tag) const;
  void updatePropButtonEnable(int tag, bool enabled);
  // An armed booster's button takes no purchase and shows it is armed; unarmed it is as before.
  void showPropArmed(int tag, bool armed);
  // The end of a turn: no booster stays armed, and none looks armed.
  void dropArmedProp();
  // Writes the current price into price label 11, 12 or 13.
  void updatePropCoinsShow(int labelTag);
  // Touch-down on a piece with a booster armed: true when the hammer or the fruit booster took it.
  bool useArmedProp(Candy* candy);
  // Recolours the plain pieces so that no line of three stands (the shuffle booster and the dead-board
  // search), then lets every piece grow back in.
  void shuffleCandys();

  // --- end bonus (GameSceneBonus.cpp) ---
  // The end-bonus decision, run first at every processed end of turn: true when a bonus step was
  // started (the end of turn then sets isFinish and stops; the step's refill brings it back here).
  bool awardTime();
  // A special piece (bomb, colour bomb, column or row stripe) is on the board.
  bool hasPowerCandy() const;
  // The final clearing: once per level, after 1.0 s the award banner, then every special goes off.
  void startPopAllPower(bool afterDelay = true);
  void delayedStartPopAllPower();
  // Removes the banner and sets off every special, column by column; true when one went off.
  bool popAllPower(engine::Node* banner);
  // The end bonus proper: the award banner, then the drops (ice, collect) or stripes (fruit).
  void delayedStartAwardStep();
  // Every move left drops a marker on a different occupied cell: the piece goes, 3000 points.
  void popAwardDropCandy();
  // Up to three moves become stripes on different basic pieces, each going off; no basic piece
  // left spends the moves.
  void popAwardHSCandy();
  void onPowerDroped(Candy* marker);
  // One drop's strike on a cell: the piece there is removed (its own points not counted), 3000 shown.
  void awardStrike(int x, int y, int colour);
  void onChangeType(Candy* candy);
  void onPowerPop(Candy* candy);
  void onClearResult();
  // Shows the award banner in topLayer; its end calls next with the banner.
  void showAwardBanner(std::function<void(engine::Node*)> next);
  static constexpr int kAwardPoints = 3000;
  static constexpr int kAwardMarkerPower = Power::kAwardMarker;
  // --- end of end bonus ---

  // --- end of turn and obstacles (GameSceneTurn.cpp) ---
  // Animation tag of a time bomb's pulse once its count is 3 or less.
  static constexpr int kTagTimeBombPulse = 106;
  // Appends the pieces of the four cells around the piece's cell: above, right, below, left.
  void getAroundCandies(const Candy* candy, std::vector<Candy*>& around) const;
  // The first piece around a chocolate or a machine that it may take: a plain basic piece, not in a
  // portal cell, not busy; null when there is none.
  Candy* eligibleNeighbour(const Candy* candy) const;
  // The time bombs count down; true when one went off and the level is lost.
  bool countDownTimeBombs();
  // Chocolate spreads onto one neighbour of the first chocolate (or chocolate machine) that has one.
  void addQKL();
  // The first machine with a neighbour to take starts turning it into a blocker; true when one acted.
  bool checkMachine();
  void onCheckMachineChangeType(Candy* candy);
  // The dog's turn: asleep it counts a turn (and may wake), awake it eats a random plain piece and
  // takes its cell; true when the dog was awake.
  bool checkBear();
  void onBearMoved(engine::Node* node);
  // Takes a piece off the board outside the match path (no points, no count, no goal), dropping every
  // reference the scene keeps to it: hint slots, touchedCandy, moving and waiting lists, the machine's
  // target, dogCandy.
  void takeAwayCandy(int x, int y);
  // The hint and dead-board search that closes a turn; the move lock is held until it succeeds.
  void runTurnSearch();

  // --- hints and shuffle (GameSceneHint.cpp) ---
  // Animation tag of the hint's blinking.
  static constexpr int kHintBlinkTag = 101;
  // Failed searches in a row above this lose the level.
  static constexpr int kMaxFailedSearches = 4;
  // The hint and dead-board search with its retry, entered with the move lock held (a move's end of
  // turn) or at rest (level start, extra moves): a hint found releases the lock; none found keeps it
  // through the no-swap banner, the shuffle and the next search; the fifth failure in a row loses the
  // level at once (failLevelAtOnce). A decided level is not searched.
  void findSolutionRetry();
  // The search itself, in the fixed order of its patterns, column by column; on success it starts the
  // hint on the three pieces of the move found.
  bool findSolution();
  // Whether swapping the resting pieces of two neighbouring cells is a move the game resolves (a pair
  // of specials, a colour bomb with a colour, a line through either piece) rather than swaps back.
  bool swapResolves(int ax, int ay, int bx, int by) const;
  // The colour of each cell's resting piece, -1 for an empty cell or a moving piece (which makes no line),
  // and what a swap of it may do. Two cells of -1 border the board, so a run of colour is followed with
  // no test of the bounds.
  class RestingColours {
   public:
    static constexpr int kBorder = 2;
    static constexpr int kStride = kBoardSize + 2 * kBorder;
    // What the piece of a cell brings to a swap (bits; 0: no piece that can be swapped).
    static constexpr unsigned kSwappable = 1, kSpecial = 2, kColourBomb = 4, kBasic = 8;
    // Where cell (x, y), x and y from -2 to 10, sits; a step along a row is kStride, along a column 1.
    static constexpr int slot(int x, int y) { return (x + kBorder) * kStride + y + kBorder; }

    RestingColours() {
      m_colours.fill(-1);
      m_kinds.fill(0);
    }
    int at(int x, int y) const { return m_colours[slot(x, y)]; }
    int operator[](int slot) const { return m_colours[slot]; }
    unsigned kind(int slot) const { return m_kinds[slot]; }
    void set(int x, int y, int colour, unsigned kind) {
      m_colours[slot(x, y)] = colour;
      m_kinds[slot(x, y)] = static_cast<unsigned char>(kind);
    }
    // Trades the colours of two cells (a swap tried, and undone by trading them again).
    void trade(int slotA, int slotB) { std::swap(m_colours[slotA], m_colours[slotB]); }

   private:
    std::array<int, kStride * kStride> m_colours;
    std::array<unsigned char, kStride * kStride> m_kinds;
  };
  RestingColours restingColours() const;
  // swapResolves on the colours as read once, for a search over every pair of neighbours; the two cells
  // are traded on `colours` for the test and traded back.
  bool swapResolves(RestingColours& colours, int ax, int ay, int bx, int by) const;
  // After the patterns: the first resolving swap of all, column by column, hinted; false when none.
  bool hintAnyResolvingSwap();
  // Starts the idle hint (5 s wait, two blinks over 2 s, forever, tag 101) on three pieces; nothing
  // when one of them is gone or busy.
  void promptCandys(Candy* a, Candy* b, Candy* c);
  // The same on `count` pieces (two for a pair of specials, whose move has no third piece).
  void startHint(Candy* const* pieces, int count);
  // Stops every hint blinking, shows the pieces again and clears their hint slots.
  void cancelPromptCandys();
  // Drops the no-swap banner into topLayer (0.5 s in, 1 s shown, 0.5 s out), then onShowNoSwap.
  void showNoSwapBanner();
  // The end of the no-swap banner: it leaves and the board is shuffled.
  void onShowNoSwap(engine::Node* banner);
  // --- end of hints and shuffle ---

 protected:
  GameScene();

 private:
  // The calibration bot's snapshot puts the turn's inner counters back after a trial swap.
  friend class BoardSnapshot;

  // --- set-up (GameSceneSetup.cpp) ---
  // Builds the level; false (logged) when its record or map is missing and the screen stays empty.
  bool setupLevel();
  // The level to build: the preset's, or GameData's current level (the challenge level in challenge mode).
  int chooseLevel() const;
  // The level's record into goals (moves, colours, fruit and collect targets); false (logged) without one.
  bool loadLevelRecord(int level);
  // The level's map (the preset's or "share/map/N.tmx") into `map`; false (logged) without one or its title layer.
  bool loadLevelMap(int level);
  // The map on the board's frame, the clipping of the pieces, and the effect, score and top layers.
  void placeBoardNodes();
  // Every cell a hole with no piece, role or portal, before the cells are read.
  void resetCells();
  // Reads every cell of the map (readCell), column by column.
  void fillBoardFromMap();
  // One cell of the map (x, tile row): its role, shape, ice, blocker or lock, portal and piece.
  void readCell(int x, int row);
  // The "start" layer's role of the cell: producer, segment end, fruit exit or segment top.
  void applyStartRole(int x, int row);
  // The "ice" layer's ice under the cell (one or two layers), counted in goals.
  void applyIce(int x, int row);
  // The "block" layer's blocker (placed) or lock; the lock's power for the cell's piece, else kPlain.
  int applyBlock(int x, int row);
  // The "trans" layer's portal entrance or exit: the pair's end, the cell's role and its mark.
  void applyPortal(int x, int row);
  // The "candy" layer's fixed piece (a colour, a special, a fruit, a time bomb); true when the tile
  // decided the cell (a random piece is then not placed).
  bool placeFixedCandy(int x, int row);
  // A piece of a random colour (avoiding the colour of two like pieces in a row beside the cell),
  // locked with `lockPower` when the cell has a lock.
  void placeRandomCandy(int x, int row, int lockPower);
  // The board's outline: a border tile at every corner where cells and holes meet.
  void drawBorder();
  // Centres the used columns on the screen (the board, the clipping and the overlay layers move together).
  void centreColumns();
  // The goals' totals from what the set-up placed: ice layers, fruit asked for, fruit on the board at once.
  void setGoalTotals();

  // --- display (GameSceneDisplay.cpp) ---
  // The screen takes touches and the back key, the captions are translated, the banner ad is asked for.
  void prepareScreen();
  // The moves (or the clock) and, on the first six levels, the booster bar hidden.
  void showLevelRecord();
  // Shows the goal panel of the level's goal type and hides the others.
  void showGoalPanel();
  // Drops the goal banner into topLayer; its end runs onShowIn.
  void showGoalBanner();
  // The board and its clipping slide in from the right.
  void slideBoardIn();
  // Sets the text of a label of any of the three kinds (TTF, bitmap font, atlas); other nodes are left.
  static void setLabelText(engine::Node* label, const std::string& text);

  LevelPreset m_preset;
  engine::RefPtr<engine::Texture> m_maskTexture;
  std::array<engine::RefPtr<engine::Texture>, 2> m_starPictures;  // unlit, lit
  int m_level = 0;
  int m_firstColumn = 9;
  int m_endColumn = -1;
  engine::Vec2 m_boardHome;
  int m_backKeyId = 0;
  bool m_loaded = false;  // the layout's load hook has run
  bool m_setUp = false;   // the level was built

  // --- matching, refill and effects state ---
  // Takes a special piece off the board before it fires (a moving one stops), so it fires once; with
  // showScore its removal shows its points.
  bool takeOffForEffect(int x, int y, bool showScore = true);
  // Lists a piece as moving (once); dropMoving takes it off the list.
  void addMoving(Candy* candy);
  void dropMoving(const Candy* candy);
  // Whether a listed piece still lives (one freed while it moved never lands); when none does, the list
  // is emptied.
  bool anyPieceMoving();
  void startFall(Candy* candy, int x, int y, int combo);
  // A producer at the top of column x drops a new piece (k-th of this pass) towards the empty cell y:
  // a colour, a fruit while the level wants more on the board, or a waiting time bomb.
  bool produceCandy(int x, int y, int top, int k, int combo);
  void blastWaitingBombs(std::list<engine::WeakPtr<Candy>>& bombs, int half, const char* particle);
  // The praise banner of a cascade `combo` deep (and its voice in Chinese); its end runs onHintHide.
  void showPraise(int combo);
  void showParticle(const std::string& file, int x, int y, int colour);
  // The centre of cell (x, y) in an overlay layer's own space (through the board's frame on screen).
  engine::Vec2 cellInLayer(const engine::Node* layer, int x, int y) const;
  // A particle system of a description file; each file is read once, later ones copy its settings.
  static engine::RefPtr<engine::ParticleSystem> makeParticle(const std::string& file);
  // Runs `callback` on the scene after `seconds`; the callable is kept inside the call action.
  template <class F>
  void runAfter(double seconds, F callback) {
    runCallAfter(seconds, engine::CallFunc::create(std::move(callback)));
  }
  void runCallAfter(double seconds, engine::RefPtr<engine::CallFunc> call);
  void finishTimedEffect();
  // --- pairs of specials (GameScenePairs.cpp) ---
  // The two specials of a pair swap, as they were before both left the board: a is the dragged one.
  struct SwappedPair {
    int ax, ay, colourA, powerA;
    int bx, by, colourB, powerB;
  };
  // Two specials swapped together: both leave, one combined effect by their powers, a move is taken.
  void popPair(Candy* a, Candy* b);
  // Each pair's effect; true when the refill follows at once, false when a timed effect brings it.
  bool popBombAndBomb(const SwappedPair& pair);
  bool popColourBombAndColourBomb(const SwappedPair& pair);
  bool popStripeAndStripe(const SwappedPair& pair);
  bool popColourBombAndBomb(const SwappedPair& pair);
  bool popBombAndStripe(const SwappedPair& pair);
  bool popColourBombAndStripe(const SwappedPair& pair);
  // Sets off the piece of a cell when it exists and effects may hit it (the chain rule).
  void popIfReachable(int originX, int originY, int x, int y);
  // A colour bomb's glow flying from one cell to another over the board.
  void sendGlow(int fromX, int fromY, int toX, int toY);
  void popArea(int originX, int originY, int half);
  // Cells of the runs being removed: damage to neighbours skips them (each is hit once).
  std::array<bool, kCellCount> m_inRun{};
  // Waiting bombs made during the current chain of effects: they go off when the board settles.
  std::vector<engine::WeakPtr<Candy>> m_spentBombs;
  int m_chainDepth = 0;
  int m_pendingEffects = 0;
  int m_turnCombo = 0;

  // --- goals and finish (GameSceneFinish.cpp) ---
  // The finish's score report ("game_finish_score_N": score, result, moves, boosters, stars).
  void reportFinishScore(int stage, bool won);
  // A win's bookkeeping: the life the first swap took given back, the next level opened (or the
  // challenge level raised) and the level's best score kept.
  void bookWin(int stage);
  // A loss: the continue offer past the first stages, else the failure banner.
  void showLossOrOffer(int stage);
  // --- goals and finish state ---
  std::unique_ptr<LevelState> m_levelState;
  bool m_lossBooked = false;
};

// Levels finished since the program started (not stored); the interstitial rule counts them.
extern int g_playCount;
