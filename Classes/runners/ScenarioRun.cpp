// ScenarioRun: builds a scenario's board through the game screen's own set-up, plays the steps on
// the virtual clock and reports each settled state as one JSON line.
#include <cxxabi.h>
#include <jansson.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "runners/BoardScenario.h"
#include "board/RandomSource.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/JsonPtr.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/Touch.h"
#include "popups/PopupLayer.h"
#include "progress/GameData.h"
#include "services/Analytics.h"
#include "services/AnalyticsBackend.h"
#include "services/HostBridge.h"
#include "services/OnlineParams.h"
#include "services/RecordingAnalytics.h"
#include "services/RecordingTransport.h"

using namespace engine;

namespace {

// Plays a scripted board through the real game screen and hands out one JSON line for each state
// it reports. run() first puts settings, seed and online parameters in place, then builds a preset
// of a generated map and a board filler, and start() runs its scene and reports step 0. Each
// further step goes through markStepStart(), perform(), settle() and report(), in that order,
// because the marks decide which sounds, messages and events belong to the step. runLevel() shares
// start() but sets nothing up and plays no steps.
constexpr int kSize = GameScene::kBoardSize;

// A map of the scenario's shape: "title" tiles on existing cells, "ice" tiles as written, the other
// layers empty, over the game's own tile set so that play can change the ice as on any level.
RefPtr<TMXTiledMap> scenarioMap(const BoardScenario& scenario) {
  const std::string tileSet = FileUtils::getInstance().fullPathForFilename("share/map/tiles.tsx");
  if (tileSet.empty()) {
    LOG_ERROR("scenario: the tile set share/map/tiles.tsx is missing");
    return nullptr;
  }
  const std::string folder = tileSet.substr(0, tileSet.find_last_of('/') + 1);
  // Writes one layer as comma-separated tile numbers, 0 being an empty cell. The width and height
  // are spelled out as 9 and must agree with kSize, which drives the loops.
  auto layer = [&](const char* name, int id, const std::function<int(const BoardScenario::Cell&)>& gid) {
    std::string text = std::string(" <layer id=\"") + std::to_string(id) + "\" name=\"" + name +
                       "\" width=\"9\" height=\"9\">\n  <data encoding=\"csv\">\n";
    for (int row = 0; row < kSize; ++row) {
      for (int x = 0; x < kSize; ++x) {
        text += std::to_string(gid(scenario.cell(x, GameScene::tileCoorYToPosY(row))));
        if (row != kSize - 1 || x != kSize - 1) text += ",";
      }
      text += "\n";
    }
    return text + "</data>\n </layer>\n";
  };
  auto none = [](const BoardScenario::Cell&) { return 0; };
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
      "renderorder=\"right-down\" width=\"9\" height=\"9\" tilewidth=\"70\" tileheight=\"70\" infinite=\"0\">\n"
      " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n";
  xml += layer("title", 1, [](const BoardScenario::Cell& c) { return c.exists ? 1 : 0; });
  xml += layer("ice", 2, [](const BoardScenario::Cell& c) { return c.ice == 2 ? 3 : c.ice == 1 ? 4 : 0; });
  xml += layer("block", 3, none);
  xml += layer("candy", 4, none);
  xml += layer("start", 5, none);
  xml += "</map>\n";
  // The name places the map in the tile set's folder, where its relative source tiles.tsx lies. A
  // null result makes run() give up.
  RefPtr<TMXMap> map = TMXMap::loadFromString(xml, folder + "scenario.tmx");
  return map ? TMXTiledMap::createWithMap(map.get()) : nullptr;
}

// Fills the board fields as the map set-up would from the same cells.
void fillFromScenario(const BoardScenario& scenario, GameScene& screen) {
  for (int x = 0; x < kSize; ++x) {
    for (int y = 0; y < kSize; ++y) {
      const BoardScenario::Cell& cell = scenario.cell(x, y);
      const int idx = GameScene::cellIndex(x, y);
      // Set before the exists test, so a cell that is not part of the board still gets its role.
      screen.cells.setRole(idx, cell.role);
      if (!cell.exists) continue;
      screen.markCellShape(x, y);
      // The mask counts up from kPlain by the layers of ice, 2 layers giving kPlain + 2, and the
      // goals get the same number, so that both agree on what is to clear.
      screen.cells.setMask(idx, CellMask::kPlain + cell.ice);
      screen.goals.addIce(cell.ice);
      if (cell.type == PieceType::kNone) continue;
      screen.addCandy(x, y, cell.type, cell.power, cell.countDown);
      // The piece is fetched from the board after addCandy(); when the cell is still empty, the
      // state and the counters below are skipped.
      Candy* piece = screen.cells.board[idx];
      if (!piece) continue;
      piece->state = cell.state;
      if (cell.type == PieceType::kDog) screen.cells.setDog(piece);
      if (PieceCodes::isFruit(cell.type)) screen.goals.countFruitOnBoard();
      if (cell.power == Power::kTimeBomb) screen.cells.setTimeBombCountDown(cell.countDown);
    }
  }
  for (size_t k = 0; k < scenario.portals.size(); ++k) {
    const std::array<int, 4>& p = scenario.portals[k];
    // Numbers 0 and 1 are the x and y of one end, 2 and 3 those of the other; the list position is
    // the portal's index.
    screen.cells.setPortal(static_cast<int>(k), Vec2(float(p[0]), float(p[1])), Vec2(float(p[2]), float(p[3])));
  }
}

std::string className(const Node* node) {
  int status = 0;
  // The demangler allocates the name, so it is freed below; when it fails, the raw type name is
  // used. typeid looks at the object itself, so a popup gives its own class and not Node.
  char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : typeid(*node).name();
  std::free(name);
  return result;
}

json_t* stringArray(const std::vector<std::string>& items) {
  json_t* array = json_array();
  for (const std::string& item : items) json_array_append_new(array, json_string(item.c_str()));
  return array;
}

json_t* rows(const std::function<std::string(int x, int y)>& cell, const char* separator) {
  json_t* array = json_array();
  for (int y = kSize - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < kSize; ++x) {
      if (x) row += separator;
      row += cell(x, y);
    }
    json_array_append_new(array, json_string(row.c_str()));
  }
  return array;
}

// Null when another transport is in place; the callers then give an empty list instead of failing.
RecordingTransport* recorder() { return dynamic_cast<RecordingTransport*>(HostBridge::getTransport()); }
RecordingAnalytics* analyticsRecorder() { return dynamic_cast<RecordingAnalytics*>(Analytics::getBackend()); }

// The board, the goals and the result as the screen holds them, and the player's lives and coins.
void addScreenState(json_t* line, const GameScene& s) {
  GameData* data = GameData::getInstance();
  json_object_set_new(line, "board", rows([&](int x, int y) { return scenarioToken(s, x, y); }, " "));
  json_object_set_new(line, "ice", rows([&](int x, int y) {
                        const int mask = s.cells.cellMask[GameScene::cellIndex(x, y)];
                        return std::to_string(PieceCodes::iceLayers(mask));
                      }, ""));
  json_object_set_new(line, "score", json_integer(s.goals.score));
  json_object_set_new(line, "leftStep", json_integer(s.goals.leftStep));
  json_object_set_new(line, "lefttime", json_integer(s.goals.lefttime));
  json_object_set_new(line, "leftJelly", json_integer(s.goals.leftJelly));
  json_t* fruit = json_array();
  for (int left : s.goals.leftFruit) json_array_append_new(fruit, json_integer(left));
  json_object_set_new(line, "leftFruit", fruit);
  json_t* targets = json_array();
  for (int left : s.goals.targetLeft) json_array_append_new(targets, json_integer(left));
  json_object_set_new(line, "targetLeft", targets);
  json_object_set_new(line, "removedCount", json_integer(s.goals.removedCount));
  json_object_set_new(line, "stars", json_integer(s.getStars()));
  json_object_set_new(line, "isFinish", json_boolean(s.outcome.isFinish));
  json_object_set_new(line, "finished", json_boolean(s.outcome.finished));
  // --- finish: the result as the screen decided it ---
  json_object_set_new(line, "won", s.outcome.finished ? json_boolean(s.outcome.levelWon) : json_null());
  json_object_set_new(line, "life", json_integer(data->getLifeCount()));
  json_object_set_new(line, "coins", json_integer(data->getCoinsCount()));
}

// The files of the sound effects (or the music) started since the audio record held `mark` events.
std::vector<std::string> audioSince(size_t mark, AudioEventKind kind) {
  std::vector<std::string> files;
  const std::vector<AudioEvent>& record = Audio::getInstance().record();
  // The mark is held to the record's size, so a record that became shorter gives an empty list:
  // mark 5 with 3 events starts at 3.
  for (size_t i = std::min(mark, record.size()); i < record.size(); ++i)
    if (record[i].kind == kind) files.push_back(record[i].file);
  return files;
}

// The names of the host messages sent since the recording transport held `mark` of them.
std::vector<std::string> messagesSince(size_t mark) {
  std::vector<std::string> messages;
  if (RecordingTransport* r = recorder()) {
    const std::vector<std::string> names = r->names();
    for (size_t i = std::min(mark, names.size()); i < names.size(); ++i) messages.push_back(names[i]);
  }
  return messages;
}

// The event ids of the analytics events recorded from `from` on.
std::vector<std::string> eventIds(size_t from) {
  std::vector<std::string> ids;
  RecordingAnalytics* r = analyticsRecorder();
  if (!r) return ids;
  for (size_t i = from; i < r->calls.size(); ++i) {
    // Other calls on the backend are passed over; an event whose name is absent or not a text is
    // left out as well.
    if (r->calls[i].call != "logEvent") continue;
    const AnalyticsValue* name = r->calls[i].arg("name");
    if (const std::string* text = name ? std::get_if<std::string>(name) : nullptr) ids.push_back(*text);
  }
  return ids;
}

}  // namespace

GameScene::LevelPreset ScenarioRun::makePreset(const BoardScenario& scenario) {
  GameScene::LevelPreset preset;
  preset.levelItem = scenario.level;
  preset.tileMap = scenarioMap(scenario);
  // The screen may call fillBoard later, so the callback holds its own shared copy and does not
  // depend on the caller's scenario still existing.
  auto copy = std::make_shared<BoardScenario>(scenario);
  preset.fillBoard = [copy](GameScene& screen) { fillFromScenario(*copy, screen); };
  return preset;
}

void ScenarioRun::prepare(const BoardScenario& scenario) {
  SettingsStore& store = SettingsStore::getInstance();
  for (const auto& [key, value] : scenario.settings) {
    // Each type goes to its own setter; what is neither int nor bool must be a string, as std::get
    // throws otherwise.
    if (const int* i = std::get_if<int>(&value)) {
      store.setIntegerForKey(key, *i);
    } else if (const bool* b = std::get_if<bool>(&value)) {
      store.setBoolForKey(key, *b);
    } else {
      store.setStringForKey(key, std::get<std::string>(value));
    }
  }
  // Fixed before the screen is made, so that any random draw during its set-up follows the seed.
  RandomSource::setFixedSeed(scenario.seed);
  if (!scenario.online.empty()) {
    // The online parameters live in their file in the writable path; the scenario's replace them.
    json_t* object = json_object();
    for (const auto& [key, value] : scenario.online) json_object_set_new(object, key.c_str(), json_string(value.c_str()));
    char* text = json_dumps(object, JSON_COMPACT);
    if (!text || !FileUtils::getInstance().writeStringToFile(text, OnlineParams::filePath())) {
      LOG_ERROR("scenario: the online parameters could not be written");
    }
    std::free(text);
    json_decref(object);
  }
  // Must come after the write, or the values in memory would still be the earlier ones.
  OnlineParams::reload();
}

int ScenarioRun::run(const BoardScenario& scenario, const LineSink& sink, std::string& error) {
  prepare(scenario);
  // Marked before the screen is built, so report 0 includes the sounds, messages and events of its
  // set-up.
  markStepStart();
  GameScene::LevelPreset preset = makePreset(scenario);
  if (!preset.tileMap) {
    error = "the scenario's map cannot be built (is share/map/tiles.tsx in the assets?)";
    return kCannotRun;
  }
  const int started = start(GameScene::sceneWithPreset(std::move(preset)), sink, error);
  if (started != kOk) return started;
  for (size_t i = 0; i < scenario.steps.size(); ++i) {
    markStepStart();
    if (!perform(scenario.steps[i], static_cast<int>(i), error)) return kCannotRun;
    const bool rested = settle();
    // Step 0 is the opening board, so the step at index 0 is reported as 1 and three steps give
    // four lines. A step that did not rest in time is marked as timeout and the next one is still
    // played.
    sink(report(static_cast<int>(i) + 1, !rested));
  }
  return kOk;
}

int ScenarioRun::runLevel(int level, const LineSink& sink, std::string& error) {
  markStepStart();
  return start(GameScene::createScene(level), sink, error);
}

int ScenarioRun::start(RefPtr<Scene> scene, const LineSink& sink, std::string& error) {
  m_scene = scene;
  // The game screen has to be the scene's first child; an empty scene or another kind of node
  // leaves m_screen null, which the next test refuses.
  m_screen = m_scene && !m_scene->getChildren().empty() ? dynamic_cast<GameScene*>(m_scene->getChildren()[0].get())
                                                          : nullptr;
  if (!m_screen || !m_screen->goals.levelItem || !m_screen->map.tileMap) {
    error = "the game screen cannot be built (is GameScene.ccbi in the assets?)";
    return kCannotRun;
  }
  Director& director = Director::getInstance();
  director.runWithScene(m_scene.get());
  // Being at rest is not enough at the start, as nothing may have moved yet, so hasShowIn must be
  // set as well. False means the time limit came first.
  const bool rested = director.advanceUntil(
      [this] {
        return m_screen->turn.hasShowIn && Director::getInstance().isAtRest() && !m_screen->turn.poping;
      },
      kRestLimitSeconds);
  sink(report(0, !rested));
  return kOk;
}

void ScenarioRun::markStepStart() {
  Audio& audio = Audio::getInstance();
  audio.keepRecord(true);  // each report lists the sounds and music its step asked for
  m_audioMark = audio.record().size();
  RecordingTransport* r = recorder();
  m_messageMark = r ? r->envelopes().size() : 0;
  RecordingAnalytics* a = analyticsRecorder();
  m_eventMark = a ? a->calls.size() : 0;
}

// Touches are given in world coordinates, so the cell's place in the bottom layer is converted
// first.
Vec2 ScenarioRun::cellOnScreen(int x, int y) const {
  return m_screen->display.bottomLayer->convertToWorldSpace(GameScene::xyToBoxPos(x, y));
}

// Only a missing button counts as a failure; a swap or touch the game ignores still returns true.
// None of the cases waits for the board to rest, which settle() does afterwards.
bool ScenarioRun::perform(const BoardScenario::Step& step, int index, std::string& error) {
  using Kind = BoardScenario::Step::Kind;
  const std::string field = "steps[" + std::to_string(index) + "]";
  TouchDispatcher& touches = TouchDispatcher::getInstance();
  Director& director = Director::getInstance();
  constexpr int kFinger = 1;
  switch (step.kind) {
    case Kind::Swap:
      // The game's own swap; a swap it refuses (no piece, a blocker, a busy piece) changes nothing.
      m_screen->swapCandy(m_screen->candyAt(step.cells[0], step.cells[1]),
                          m_screen->candyAt(step.cells[2], step.cells[3]), false);
      return true;
    case Kind::Drag: {
      const Vec2 from = cellOnScreen(step.cells[0], step.cells[1]);
      // Press, move and release are one frame apart, so the game runs between them and sees a drag
      // rather than three touches at one instant.
      touches.touchBegan(kFinger, from);
      director.advance(Director::kFrameInterval);
      touches.touchMoved(kFinger, from + Vec2(step.dx, step.dy));
      director.advance(Director::kFrameInterval);
      touches.touchEnded(kFinger, from + Vec2(step.dx, step.dy));
      return true;
    }
    case Kind::Tap: {
      const Vec2 at = cellOnScreen(step.cells[0], step.cells[1]);
      touches.touchBegan(kFinger, at);
      director.advance(Director::kFrameInterval);
      touches.touchEnded(kFinger, at);
      return true;
    }
    case Kind::Button: {
      Node* button =
          m_screen->display.layerBottom ? m_screen->display.layerBottom->getChildByTag(step.tag) : nullptr;
      if (!button) {
        error = field + ".button: the booster bar has no button with tag " + std::to_string(step.tag);
        return false;
      }
      m_screen->onButtonClicked(button);
      return true;
    }
    case Kind::Wait:
      director.advance(step.seconds);
      return true;
  }
  return true;
}

bool ScenarioRun::settle() {
  return Director::getInstance().advanceUntil(
      [this] {
        // The lock alone does not tell whether pieces or the director are still moving, so all
        // three must hold in the same step.
        return !m_screen->turn.poping && m_screen->turn.movingCandies.empty() &&
               Director::getInstance().isAtRest();
      },
      kRestLimitSeconds);
}

// Call it once for each step: newPopups() marks what it lists as seen, so a second call would
// leave those popups out.
std::string ScenarioRun::report(int step, bool timeout) {
  const JsonPtr line(json_object());
  json_object_set_new(line.get(), "step", json_integer(step));
  addScreenState(line.get(), *m_screen);
  json_object_set_new(line.get(), "sounds", stringArray(audioSince(m_audioMark, AudioEventKind::PlayEffect)));
  json_object_set_new(line.get(), "music", stringArray(audioSince(m_audioMark, AudioEventKind::PlayMusic)));
  json_object_set_new(line.get(), "messages", stringArray(messagesSince(m_messageMark)));
  json_object_set_new(line.get(), "events", stringArray(eventIds(m_eventMark)));
  json_object_set_new(line.get(), "popups", stringArray(newPopups()));
  json_object_set_new(line.get(), "timeout", json_boolean(timeout));
  char* text = json_dumps(line.get(), JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_ENSURE_ASCII);
  std::string result = text ? text : "{}";
  std::free(text);
  return result;
}

// Looks at the popups present now, so one that opened and closed within the step is not listed,
// and one that stays open is listed a single time.
std::vector<std::string> ScenarioRun::newPopups() {
  std::vector<std::string> popups;
  for (Node* parent : {static_cast<Node*>(m_scene.get()), static_cast<Node*>(m_screen.get())}) {
    for (const RefPtr<Node>& child : parent->getChildren()) {
      // --- finish: every popup on the screen, whatever its depth (the continue offer sits at 0) ---
      if (!dynamic_cast<PopupLayer*>(child.get())) continue;
      bool seen = false;
      // A weak pointer whose popup is gone gives null and matches no child, so a new popup at the
      // same address is still listed.
      for (const WeakPtr<Node>& old : m_seenPopups) seen = seen || old.get() == child.get();
      if (seen) continue;
      m_seenPopups.emplace_back(child.get());
      popups.push_back(className(child.get()));
    }
  }
  return popups;
}
