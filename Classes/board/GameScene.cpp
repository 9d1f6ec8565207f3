// GameScene: creation from the layout, the board's geometry, putting pieces on the board, and the
// platform's callbacks.
#include "board/GameScene.h"

#include "engine/AssetPacks.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "progress/GameData.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

constexpr const char* kLayoutFile = "GameScene.ccbi";
constexpr const char* kClassName = "GameScene";
// The board's pictures, maps and effects: the part of the assets a web page fetches after it starts.
constexpr const char* kBoardAssets = "share/";

bool isLabelKind(Node* node) {
  return dynamic_cast<Label*>(node) || dynamic_cast<LabelBMFont*>(node) || dynamic_cast<LabelAtlas*>(node);
}

}  // namespace

GameScene::GameScene() {
  // (-1, -1) marks a portal end that is not set; (0, 0) could not, being the bottom left cell.
  for (auto& pair : cells.portals) pair = {Vec2(-1, -1), Vec2(-1, -1)};
}

GameScene::~GameScene() {
  TouchDispatcher& touches = TouchDispatcher::getInstance();
  // The dispatcher must not keep a handler that is being destroyed. The cast picks the
  // MultiTouchHandler base, whose address can differ from that of the whole object.
  touches.removeHandler(static_cast<MultiTouchHandler*>(this));
  // Id 0 means that no back key handler was registered.
  if (m_backKeyId) touches.removeBackKeyHandler(m_backKeyId);
}

RefPtr<GameScene> GameScene::create() { return RefPtr<GameScene>(new GameScene()); }

RefPtr<Scene> GameScene::scene() { return sceneWithPreset({}); }

void GameScene::enterWhenAssetsArrived() {
  static bool waiting = false;
  if (waiting) return;
  // Set before the wait starts, so that a callback run at once would still leave the flag cleared.
  // The callback clears it before changing scenes, so a later call can start a new wait.
  waiting = true;
  whenAssetsArrived(kBoardAssets, [] {
    waiting = false;
    Director::getInstance().replaceScene(scene());
  });
}

RefPtr<Scene> GameScene::createScene(int level) {
  {
    // The inner block ends the batch before scene() builds the screen from the mode and level set
    // here.
    const GameData::WriteBatch choice;
    GameData* data = GameData::getInstance();
    data->setCurrentMode(0);
    data->setCurrentLevel(level);
  }
  return scene();
}

RefPtr<Scene> GameScene::sceneWithPreset(LevelPreset preset) {
  RefPtr<Scene> scene = Scene::create();
  RefPtr<GameScene> layer = node(std::move(preset));
  // When the layout cannot be read, the caller gets an empty scene, not null.
  if (layer) scene->addChild(layer.get());
  return scene;
}

RefPtr<GameScene> GameScene::node() { return node({}); }

RefPtr<GameScene> GameScene::node(LevelPreset preset) {
  // The preset is stored inside the factory because onNodeLoaded builds the level while the layout
  // is still being read; setting it on the finished screen would be too late.
  const auto make = [preset]() -> RefPtr<Node> {
    RefPtr<GameScene> screen = create();
    screen->m_preset = preset;
    return screen;
  };
  RefPtr<LayoutAnimationManager> animations;
  RefPtr<GameScene> screen = engine::readLayoutRoot<GameScene>(kClassName, kLayoutFile, make, &animations);
  if (screen) screen->setAnimationManger(animations.get());
  return screen;
}

void GameScene::setAnimationManger(LayoutAnimationManager* manager) {
  display.animationManager = manager;
  if (manager) manager->setDelegate(this);
}

Vec2 GameScene::xyToBoxPos(int x, int y) {
  // The half moves from the cell's corner to its centre: cell (8, 0) gives 8.5 * 35 = 297.5 across
  // and 0.5 * 35 = 17.5 up.
  const double cx = (x + 0.5) * kCellSize;
  const double cy = (y + 0.5) * kCellSize;
  return {static_cast<float>(cx), static_cast<float>(cy)};
}

void GameScene::addCandy(int x, int y, int type, int power, int countDown) {
  LOG_DEBUG("addCandy x: %d, y: %d, type: %d, power: %d, countDown: %d", x, y, type, power, countDown);
  if (!isValidXY(x, y) || !display.candyLayer) return;
  // A reference to the board's slot, so the assignment at the end fills the cell itself. It stays
  // null if the piece cannot be made.
  Candy*& cell = cells.board[cellIndex(x, y)];
  if (cell) return;
  RefPtr<Candy> candy = Candy::create(type, power);
  if (!candy) return;
  candy->boardPos = Vec2(static_cast<float>(x), static_cast<float>(y));
  // This needs the power that create has already stored; the default count of -1 makes no label.
  candy->setCountDown(countDown);
  candy->setPosition(xyToBoxPos(x, y));
  display.candyLayer->addChild(candy.get());
  // The board keeps a plain pointer; the piece is kept alive by candyLayer, whose child it became
  // just before.
  cell = candy.get();
}

bool GameScene::isObjectValid(const Candy* candy) const {
  if (!candy) return false;
  for (const Candy* held : cells.board) {
    // Only addresses are compared until one matches, so a pointer to a freed piece is not
    // followed.
    if (held == candy) return held->getParent() != nullptr;
  }
  return false;
}

bool GameScene::holdsItsCell(const Candy& alive) const {
  const int x = alive.getX();
  const int y = alive.getY();
  // The usual case costs one lookup. A piece whose boardPos does not lead to the slot that holds
  // it is searched for over the whole board below.
  if (isValidXY(x, y) && cells.board[cellIndex(x, y)] == &alive) return alive.getParent() != nullptr;
  return isObjectValid(&alive);
}

bool GameScene::isObjectValid(const WeakPtr<Candy>& candy) const {
  const Candy* alive = candy.get();
  if (!alive || !alive->getParent()) return false;
  // The range test must come first: x = 9, y = 0 would give index 81, one past the last of the 81
  // cells. There is no search here, so boardPos must agree with the slot.
  return isValidXY(alive->getX(), alive->getY()) && cells.board[alive->getIdx()] == alive;
}

void GameScene::onEnter() {
  Layer::onEnter();
  // When setupLevel failed or never ran, the screen stays without music, slide or banner.
  if (!m_setUp) return;
  playMusic("sounds/bg2.mp3", true);
  slideBoardIn();
  showGoalBanner();
}

void GameScene::onExit() { Layer::onExit(); }

MenuHandler GameScene::onResolveMenuItemSelector(Node* target, const std::string& selector) { return {}; }

ControlHandler GameScene::onResolveControlSelector(Node* target, const std::string& selector) {
  if (selector == "onButtonClicked") {
    return [this](Node* sender, ControlEvent) { onButtonClicked(sender); };
  }
  return {};
}

bool GameScene::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  return display.bind(memberName, node);
}

bool DisplayNodes::bind(const std::string& memberName, Node* node) {
  LAYOUT_BIND_MEMBER(memberName, "bottomLayer", Node, bottomLayer);
  LAYOUT_BIND_MEMBER(memberName, "gameLayer", Node, gameLayer);
  LAYOUT_BIND_MEMBER(memberName, "layerBottom", Node, layerBottom);
  LAYOUT_BIND_MEMBER(memberName, "layerTop", Node, layerTop);
  LAYOUT_BIND_MEMBER(memberName, "layerStars", Node, layerStars);
  LAYOUT_BIND_MEMBER(memberName, "layerTargetScore", Node, layerTargetScore);
  LAYOUT_BIND_MEMBER(memberName, "layerTargetIce", Node, layerTargetIce);
  LAYOUT_BIND_MEMBER(memberName, "layerTargetFruit", Node, layerTargetFruit);
  LAYOUT_BIND_MEMBER(memberName, "layerTargetRation", Node, layerTargetRation);
  struct LabelMember {
    const char* name;
    Node** field;
  };
  const LabelMember labels[] = {{"lbScore", &lbScore},
                                {"lbLeftStep", &lbLeftStep},
                                {"lbCoins", &lbCoins},
                                {"lbLabelStep", &lbLabelStep},
                                {"lbLabelScoreTarget", &lbLabelScoreTarget}};
  // A name from the table counts as handled even when its node is not a label; the field then
  // keeps its old value, and setLabelText later deals with the three label kinds.
  for (const LabelMember& label : labels) {
    if (memberName != label.name) continue;
    if (ENGINE_ASSERT(isLabelKind(node), "layout member is not a label")) *label.field = node;
    return true;
  }
  return false;
}

void GameScene::onNodeLoaded(Node* node) {
  // Only the root's own load builds the level, since the layout's members are bound by then.
  // m_loaded is set before the checks, so a failed build is not tried again.
  if (node != this || m_loaded) return;
  m_loaded = true;
  if (!display.bottomLayer) {
    LOG_ERROR("GameScene: the layout has no bottomLayer; the board cannot be built");
    return;
  }
  m_setUp = setupLevel();
}

void GameScene::completedAnimationSequenceNamed(const std::string& name) {
  LOG_DEBUG("GameScene::onAnimationCompleted");
  LOG_DEBUG("completedAnimationSequenceNamed: %s", name.c_str());
}

// The buttons share this one handler and are told apart by tag alone; a null sender is logged as
// -1 and starts nothing.
void GameScene::onButtonClicked(Node* sender) {
  LOG_DEBUG("GameScene::onButtonClicked tag: %d", sender ? sender->getTag() : -1);
  // --- boosters: the bar's actions by tag (GameSceneBoosters.cpp) ---
  if (sender) onBoosterButton(sender->getTag());
}
