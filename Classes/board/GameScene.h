// GameScene: the game screen and the record of the level in play.
//
// One object holds the 9 x 9 board of cells and pieces, the map layers it was built from, the goal
// counters, the flags that gate input and the display nodes. Cells are addressed (x, y): x the column
// 0..8 from the left, y the row 0..8 from the bottom; every per-cell array is indexed x * 9 + y. The
// implementation is split by concern: GameScene.cpp (record, geometry, creation, callbacks),
// GameSceneSetup.cpp (building the level from its map), GameSceneDisplay.cpp (HUD, goal panel,
// banner, floating scores).
#pragma once

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "board/Candy.h"
#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LayoutReader.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TMXTiledMap.h"
#include "engine/Touch.h"
#include "progress/LevelItem.h"

class GuideLayer;
class LevelState;

class GameScene : public engine::Layer,
                  public engine::LayoutSelectorResolver,
                  public engine::LayoutMemberBinder,
                  public engine::LayoutLoadListener,
                  public engine::LayoutAnimationDelegate,
                  public engine::MultiTouchHandler {
 public:
  static constexpr int kBoardSize = 9;
  static constexpr int kCellCount = kBoardSize * kBoardSize;
  static constexpr float kCellSize = 35;
  static constexpr int kPortalPairs = 9;
  // Slots of the collect panel; a record may name a fourth target that has no slot.
  static constexpr int kCollectSlots = 3;
  static constexpr int kTimeLevelSeconds = 120;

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
  static engine::Vec2 xyToBoxPos(int x, int y);
  static int tileCoorYToPosY(int row) { return 8 - row; }
  static int posYToTileCoorY(int row) { return 8 - row; }
  static bool isValidXY(int x, int y) { return x >= 0 && x <= 8 && y >= 0 && y <= 8; }
  static int cellIndex(int x, int y) { return x * kBoardSize + y; }
  bool isValidCandyXY(int x, int y) const { return isValidXY(x, y) && cellMask[cellIndex(x, y)] > 0; }

  // --- board operations ---
  // Puts a new piece into an empty cell; an occupied cell (or a pair with no picture) is left as it is.
  void addCandy(int x, int y, int type, int power, int countDown);
  void addCandy(int x, int y, int type, int power) { addCandy(x, y, type, power, -1); }
  // The piece in a cell, or null (also for cells off the board).
  Candy* candyAt(int x, int y) const { return isValidXY(x, y) ? board[cellIndex(x, y)] : nullptr; }
  // Present and alive: the piece still lives, is still in the tree and still holds its cell. Never reads
  // a freed piece.
  bool isObjectValid(const engine::WeakPtr<Candy>& candy) const;
  // The same for a plain pointer: only compared against the board's cells, never read unless found there.
  bool isObjectValid(const Candy* candy) const;
  // A cell of the board's shape: clipped in, and counted for the centring (the set-up and presets).
  void markCellShape(int x, int y);

  // --- display (GameSceneDisplay.cpp) ---
  void updateScore();
  void updateCoins();
  void updateTargetShow();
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

  // --- map and board ---
  engine::RefPtr<engine::LayoutAnimationManager> animationManager;
  engine::RefPtr<engine::TMXTiledMap> tileMap;
  engine::TMXLayer* mapTitleLayer = nullptr;
  engine::TMXLayer* mapCandyLayer = nullptr;
  engine::TMXLayer* mapStartLayer = nullptr;
  engine::TMXLayer* mapIceLayer = nullptr;
  engine::TMXLayer* mapBlockLayer = nullptr;
  engine::TMXLayer* mapTransLayer = nullptr;
  std::array<int, kCellCount> cellMask{};
  // Pieces on the board are children of candyLayer, which keeps them alive while they hold a cell.
  std::array<Candy*, kCellCount> board{};
  std::array<std::pair<engine::Vec2, engine::Vec2>, kPortalPairs> portals;
  std::array<int, kCellCount> cellRole{};
  int colourCount = 0;
  engine::WeakPtr<Candy> dogCandy;
  int dlCountDown = -1;

  // --- goal and progress ---
  const LevelItem* levelItem = nullptr;
  int leftStep = 0;
  int lefttime = kTimeLevelSeconds;
  int iceTotal = 0;
  int leftJelly = 0;
  std::array<int, 2> leftFruit{};
  std::array<int, 2> fruitTotal{};
  int inMapFruitCount = 0;
  int levelMinFruitCount = 0;
  int score = 0;
  std::array<int, 4> targetLeft{};
  int removedCount = 0;
  int stepsUsed = 0;
  int propsUsed = 0;
  int extraCount = 0;
  LevelState* levelState = nullptr;

  // --- turn and input state ---
  engine::WeakPtr<Candy> touchedCandy;
  bool poping = false;
  bool hasShowIn = false;
  bool levelStarted = false;
  bool awarding = false;
  bool isFinish = false;
  bool finished = false;
  bool chocolateHit = false;
  int m_propType = 0;
  std::array<engine::WeakPtr<Candy>, 9> hintCandies;
  std::list<engine::WeakPtr<Candy>> movingCandies;
  std::list<engine::WeakPtr<Candy>> pendingBombs;
  std::list<engine::WeakPtr<Candy>> pendingDoubleBombs;
  std::list<engine::WeakPtr<Candy>> awardCandies;
  int movingCount = 0;
  int dropSoundCombo = 0;
  int dlToSpawn = 0;
  int noSolutionCount = 0;
  int lastStep = -1;
  int hammerBought = 0;
  int fruitBought = 0;
  int shuffleBought = 0;
  GuideLayer* guideLayer = nullptr;

  // --- display nodes (bound members are kept alive by the layout tree) ---
  engine::Node* bottomLayer = nullptr;
  engine::Node* gameLayer = nullptr;
  engine::Node* candyLayer = nullptr;
  engine::Node* effectLayer = nullptr;
  engine::Node* scoreLayer = nullptr;
  engine::Node* topLayer = nullptr;
  engine::Node* layerStars = nullptr;
  engine::Node* lbScore = nullptr;  // a label of any kind
  engine::Node* lbLeftStep = nullptr;  // a label of any kind
  engine::Node* lbCoins = nullptr;  // a label of any kind
  engine::Node* lbLabelStep = nullptr;  // a label of any kind
  engine::Node* lbLabelScoreTarget = nullptr;  // a label of any kind
  engine::Node* layerBottom = nullptr;
  engine::Node* layerTargetScore = nullptr;
  engine::Node* layerTargetIce = nullptr;
  engine::Node* layerTargetFruit = nullptr;
  engine::Node* layerTargetRation = nullptr;
  engine::ClippingNode* clipNode = nullptr;
  engine::Node* clipStencil = nullptr;

 protected:
  GameScene();

 private:
  // --- set-up (GameSceneSetup.cpp) ---
  // Builds the level; false (logged) when its record or map is missing and the screen stays empty.
  bool setupLevel();
  int chooseLevel() const;
  bool loadLevelRecord(int level);
  bool loadLevelMap(int level);
  void placeBoardNodes();
  void resetCells();
  void fillBoardFromMap();
  void readCell(int x, int row);
  void applyStartRole(int x, int row);
  void applyIce(int x, int row);
  int applyBlock(int x, int row);
  void applyPortal(int x, int row);
  bool placeFixedCandy(int x, int row);
  void placeRandomCandy(int x, int row, int lockPower);
  void drawBorder();
  void centreColumns();
  void setGoalTotals();

  // --- display (GameSceneDisplay.cpp) ---
  void prepareScreen();
  void showLevelRecord();
  void showGoalPanel();
  void showGoalBanner();
  void slideBoardIn();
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
};
