// ScriptPlayer: reading a host script and feeding its steps to the game frame by frame.
#include "ScriptPlayer.h"

#include <cxxabi.h>
#include <jansson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/JsonPtr.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "runners/AutoPlay.h"
#include "runners/BoardScenario.h"
#include "board/GameScene.h"
#include "board/GuideLayer.h"
#include "popups/GameBackLayer.h"
#include "popups/LevelDetailLayer.h"
#include "popups/PopupLayer.h"
#include "progress/GameData.h"
#include "screens/LevelLayer.h"

namespace host {
namespace {

// Turns a JSON script into a list of steps and plays them on the running game, and describes what
// the screen shows as JSON. Parsing checks the whole script first, so one bad step yields no
// player at all. After that each frame's time goes through onFrame to playSteps, which starts the
// current step or ends it once its time is up, with one index and one elapsed time shared by all
// steps. Touches go to the application's input receiver, while pictures and state files come from
// the running scene, so a script acts on whatever is open at that moment.
constexpr int kScriptFinger = 0;
constexpr double kDefaultDragSeconds = 0.25;

// Takes exactly `count` numbers, whole or real; a longer array is refused too. On false `out` may
// be half filled ([1, "a"] sets out[0] and then fails), so read it only after true.
bool readPoints(json_t* value, size_t count, float* out) {
  if (!json_is_array(value) || json_array_size(value) != count) return false;
  for (size_t i = 0; i < count; ++i) {
    json_t* n = json_array_get(value, i);
    if (!json_is_number(n)) return false;
    out[i] = static_cast<float>(json_number_value(n));
  }
  return true;
}

// Zero is allowed. On false `out` keeps its old value.
bool readSeconds(json_t* value, double& out) {
  if (!json_is_number(value) || json_number_value(value) < 0) return false;
  out = json_number_value(value);
  return true;
}

// Asked for at each use because the receiver can be replaced, and it can be null: Sessions::attach
// clears it for a replay. Callers test it, and a step then still runs its course without touching
// anything.
engine::InputReceiver* input() { return engine::Application::getInstance().getInputReceiver(); }

// A headless run that draws only for its screenshots keeps the director without a renderer
// between them.
bool drawingSkipped(bool drawEveryFrame) {
  engine::RenderSurface* surface = engine::Application::getInstance().getSurface();
  // A window draws every frame whatever the script says. Without a surface this is false as well,
  // and the renderer is left alone.
  return !drawEveryFrame && surface && surface->isHeadless();
}

// Detaching only gives the director a null renderer. The surface still has it, so it can be
// attached again at any time.
void attachRenderer(bool attached) {
  engine::RenderSurface* surface = engine::Application::getInstance().getSurface();
  if (surface) engine::Director::getInstance().setRenderer(attached ? &surface->renderer() : nullptr);
}

bool takeScreenshot(const std::string& file) {
  engine::Application& app = engine::Application::getInstance();
  engine::RenderSurface* surface = app.getSurface();
  if (!surface) return false;
  engine::Director& director = engine::Director::getInstance();
  // Remembered so that the director is left as it was found: a run that skips drawing goes on
  // skipping after the picture.
  const bool detached = director.getRenderer() == nullptr;
  if (detached) attachRenderer(true);
  engine::Renderer& renderer = surface->renderer();
  // The scene is drawn once more just for the file, without being presented. Presenting must come
  // back on even when the file fails, or later frames would not be shown.
  renderer.setPresentOnEnd(false);
  director.drawScene();
  const bool ok = surface->screenshot(file);
  renderer.setPresentOnEnd(true);
  if (detached) attachRenderer(false);
  return ok;
}

// `node` must not be null. Since Node is polymorphic, typeid of the object itself gives the class
// it really is, not Node.
std::string className(const engine::Node* node) {
  int status = 0;
  // The name comes from malloc, hence the free below. On failure it is null, which free accepts,
  // and the raw type name is used instead.
  char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : typeid(*node).name();
  std::free(name);
  return result;
}

// Every popup under `node` in drawing order, so the one on top comes last.
void collectPopups(engine::Node* node, std::vector<engine::Node*>& popups) {
  for (const engine::RefPtr<engine::Node>& child : node->sortedChildren()) {
    // A popup goes in before its own descendants, so one nested in another counts as lying above
    // it. `node` itself is not added. The pointers are plain ones and hold only while the scene
    // tree stays as it is.
    if (dynamic_cast<PopupLayer*>(child.get())) popups.push_back(child.get());
    collectPopups(child.get(), popups);
  }
}

// The caller owns the new array and passes it on with a _new setter.
json_t* point(engine::Vec2 p) {
  json_t* array = json_array();
  json_array_append_new(array, json_real(p.x));
  json_array_append_new(array, json_real(p.y));
  return array;
}

// The swap of two neighbouring cells, and a drag the board takes as that swap: from the first cell's
// centre a quarter cell past the second's, since only a drag of more than one cell's width swaps.
json_t* dragBetween(const GameScene& game, int x1, int y1, int x2, int y2) {
  // bottomLayer must exist here; both callers test it first.
  const engine::Vec2 from = game.display.bottomLayer->convertToWorldSpace(GameScene::xyToBoxPos(x1, y1));
  const engine::Vec2 centre = game.display.bottomLayer->convertToWorldSpace(GameScene::xyToBoxPos(x2, y2));
  // With centres at x 100 and 140 the drag ends at 100 + 40 * 1.25 = 150, so it covers 50 units
  // where a cell is 40. The axis the cells share does not change.
  const engine::Vec2 to{from.x + (centre.x - from.x) * 1.25f, from.y + (centre.y - from.y) * 1.25f};
  // The four numbers stand in the order a script's "drag" expects, so they can be copied into a
  // step as they are.
  return json_pack("{s:[iiii],s:[ffff]}", "cells", x1, y1, x2, y2, "drag", from.x, from.y, to.x, to.y);
}

// JSON null when there is no guide layer. Otherwise the same keys are written each time, with null
// for those that do not apply, so a reader need not test for missing ones.
json_t* describeGuide(const GameScene& game) {
  const GuideLayer* guide = game.display.guideLayer;
  if (!guide) return json_null();
  json_t* out = json_object();
  json_object_set_new(out, "active", json_boolean(guide->isActive()));
  json_object_set_new(out, "visible", json_boolean(guide->isVisible()));
  json_object_set_new(out, "step", json_integer(guide->getStep()));
  const std::optional<GuideItem>& item = guide->getCurrent();
  json_object_set_new(out, "text", item ? json_integer(item->textId) : json_null());
  if (item && item->handVisible) {
    json_t* hand = json_object();
    json_object_set_new(hand, "from", point(guide->handStart()));
    json_object_set_new(hand, "to", point(guide->handEnd()));
    json_object_set_new(out, "hand", hand);
  } else {
    json_object_set_new(out, "hand", json_null());
  }
  // The move the hand shows: its cell to the one on its right (1) or above (2).
  const int dx = item && item->handState == 1 ? 1 : 0, dy = item && item->handState == 2 ? 1 : 0;
  // Any other handState leaves dx and dy at 0, so the hand is reported without a move. State 2 at
  // cell (3, 4) gives the swap of (3, 4) and (3, 5).
  if (item && item->handVisible && dx + dy == 1 && game.display.bottomLayer) {
    json_object_set_new(out, "move", dragBetween(game, item->handX, item->handY, item->handX + dx, item->handY + dy));
  } else {
    json_object_set_new(out, "move", json_null());
  }
  if (item && item->clipVisible) {
    const engine::Rect r = guide->windowRect();
    // Origin and then size, unlike a drag, which holds two points.
    json_object_set_new(out, "window", json_pack("[ffff]", r.origin.x, r.origin.y, r.size.width, r.size.height));
  } else {
    json_object_set_new(out, "window", json_null());
  }
  return out;
}

// Each value is handed over to its parent as it is set, so the caller owns `out` alone and one
// release frees the whole tree.
json_t* describeGame(const GameScene& game) {
  json_t* out = json_object();
  json_object_set_new(out, "level", json_integer(game.getLevel()));
  json_object_set_new(out, "score", json_integer(game.goals.score));
  json_object_set_new(out, "leftStep", json_integer(game.goals.leftStep));
  json_object_set_new(out, "lefttime", json_integer(game.goals.lefttime));
  json_object_set_new(out, "stars", json_integer(game.getStars()));
  json_object_set_new(out, "poping", json_boolean(game.turn.poping));
  json_object_set_new(out, "isFinish", json_boolean(game.outcome.isFinish));
  json_object_set_new(out, "finished", json_boolean(game.outcome.finished));
  // Null while the level is in play, so that it is not taken for a lost one.
  json_object_set_new(out, "won", game.outcome.finished ? json_boolean(game.outcome.levelWon) : json_null());
  // Sixteen hex digits and the terminator need 17 bytes. The hash is written as text because it
  // uses all 64 bits, while a JSON integer here is signed and many readers round numbers above
  // 2^53.
  char hash[19];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(boardHash(game)));
  json_object_set_new(out, "boardHash", json_string(hash));
  json_t* rows = json_array();
  // The highest y comes first, so the text reads as the board looks with y going up: rows[0] is y
  // = kBoardSize - 1 and the last row is y = 0.
  for (int y = GameScene::kBoardSize - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < GameScene::kBoardSize; ++x) row += (x ? " " : "") + scenarioToken(game, x, y);
    json_array_append_new(rows, json_string(row.c_str()));
  }
  json_object_set_new(out, "board", rows);
  // The moves a player could make now, with the drag that makes each one on the screen.
  json_t* swaps = json_array();
  // Without the layer the cells have no place on the screen, and "swaps" stays an empty array.
  if (game.display.bottomLayer) {
    for (const autoplay::Swap& swap : autoplay::validSwaps(game))
      json_array_append_new(swaps, dragBetween(game, swap[0], swap[1], swap[2], swap[3]));
  }
  json_object_set_new(out, "swaps", swaps);
  json_object_set_new(out, "guide", describeGuide(game));
  return out;
}

bool writeState(const std::string& file) {
  const std::string text = describeScreen();
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, since buffered bytes may reach the disk, or fail to, only at the close.
  return std::fclose(out) == 0 && written;
}

}  // namespace

bool screenshotNow(const std::string& file) { return takeScreenshot(file); }

// Works without a running scene: "screen" is then null and "popups" empty. "page", "detailLevel",
// "offer" and "game" appear only when the matching screen or popup is open, so readers must allow
// for their absence.
std::string describeScreen() {
  json_t* root = json_object();
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  engine::Node* screen = nullptr;
  std::vector<engine::Node*> popups;
  if (scene) {
    for (const engine::RefPtr<engine::Node>& child : scene->sortedChildren()) {
      // The screen is the scene's first direct child in drawing order that is not a popup; later
      // ones are passed over.
      if (!screen && !dynamic_cast<PopupLayer*>(child.get())) screen = child.get();
    }
    // Searches the whole tree, so popups opened inside the screen are found as well as those
    // beside it.
    collectPopups(scene, popups);
  }
  json_object_set_new(root, "screen", screen ? json_string(className(screen).c_str()) : json_null());
  json_t* names = json_array();
  for (engine::Node* popup : popups) json_array_append_new(names, json_string(className(popup).c_str()));
  json_object_set_new(root, "popups", names);
  GameData* data = GameData::getInstance();
  json_object_set_new(root, "mode", json_string(data->getCurrentMode() == 1 ? "challenge" : "normal"));
  json_object_set_new(root, "maxLevel", json_integer(data->getMaxLevel()));
  json_object_set_new(root, "lives", json_integer(data->getLifeCount()));
  json_object_set_new(root, "coins", json_integer(data->getCoinsCount()));
  json_object_set_new(root, "atRest", json_boolean(engine::Director::getInstance().isAtRest()));
  if (auto* map = dynamic_cast<LevelLayer*>(screen)) json_object_set_new(root, "page", json_integer(map->getCurPage()));
  for (engine::Node* popup : popups) {
    // If two such popups are open, the later one overwrites the key, so the top one is reported.
    if (auto* detail = dynamic_cast<LevelDetailLayer*>(popup))
      json_object_set_new(root, "detailLevel", json_integer(detail->getLevel()));
    // The quit or continue popup: why it opened and what its go-on button says.
    if (auto* offer = dynamic_cast<GameBackLayer*>(popup)) {
      const engine::ControlButton* go = offer->getButtonByTag(GameBackLayer::kContinue);
      // The popup may lack this button. The title is then empty, but "offer" still gives the
      // reason.
      const std::string title = go ? go->getTitleForState(engine::ControlState::Normal) : std::string();
      json_object_set_new(root, "offer",
                          json_pack("{s:s,s:s}", "reason",
                                    offer->getOpenReason() == GameBackLayer::kOutOfMoves ? "outOfMoves" : "back",
                                    "continue", title.c_str()));
    }
  }
  if (auto* game = dynamic_cast<GameScene*>(screen)) json_object_set_new(root, "game", describeGame(*game));
  char* text = json_dumps(root, JSON_INDENT(2) | JSON_PRESERVE_ORDER);
  // A failed dump gives null, and the empty object keeps the result valid JSON.
  std::string result = text ? std::string(text) + "\n" : "{}\n";
  std::free(text);
  json_decref(root);
  return result;
}

std::unique_ptr<ScriptPlayer> ScriptPlayer::load(const std::string& path, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open script '" + path + "'";
    return nullptr;
  }
  std::string text;
  char buffer[4096];
  // Appending by count keeps a short last block right: a file of 5000 bytes arrives as 4096 and
  // then 904.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  auto player = parse(text, error);
  // Puts the path before the fault, as in "a.json: step 2: not an object".
  if (!player) error = path + ": " + error;
  return player;
}

namespace {

// One step of a script's "steps"; false with the fault in `error`, named by `where`.
bool parseStep(json_t* item, const std::string& where, ScriptStep& step, std::string& error) {
  float p[4];
  // `ok` is both the test and the result, and the branches assign it inside their conditions. The
  // keys are tried in a fixed order and the first one found decides: a step with both "wait" and
  // "tap" is a wait.
  bool ok = json_is_object(item);
  if (!ok) {
    error = where + ": not an object";
  } else if (json_t* v = json_object_get(item, "wait")) {
    step.kind = ScriptStep::Kind::Wait;
    if (!(ok = readSeconds(v, step.seconds))) error = where + ": \"wait\" must be seconds >= 0";
  } else if (json_t* v = json_object_get(item, "waitIdle")) {
    step.kind = ScriptStep::Kind::WaitIdle;
    if (!(ok = readSeconds(v, step.seconds))) error = where + ": \"waitIdle\" must be a limit in seconds >= 0";
  } else if (json_t* v = json_object_get(item, "tap")) {
    step.kind = ScriptStep::Kind::Tap;
    if ((ok = readPoints(v, 2, p))) step.from = {p[0], p[1]};
    else error = where + ": \"tap\" must be [x, y]";
  } else if (json_t* v = json_object_get(item, "drag")) {
    step.kind = ScriptStep::Kind::Drag;
    // Set before the optional "seconds" is read, so a drag without it takes 0.25 s.
    step.seconds = kDefaultDragSeconds;
    if (!(ok = readPoints(v, 4, p))) {
      error = where + ": \"drag\" must be [x1, y1, x2, y2]";
    } else {
      step.from = {p[0], p[1]};
      step.to = {p[2], p[3]};
      // When "seconds" is absent, `ok` stays true from the points check.
      if (json_t* s = json_object_get(item, "seconds"); s && !(ok = readSeconds(s, step.seconds)))
        error = where + ": \"seconds\" must be >= 0";
    }
  } else if (json_t* v = json_object_get(item, "screenshot")) {
    step.kind = ScriptStep::Kind::Screenshot;
    // An empty name is refused here, while loading, and not halfway through the run.
    if ((ok = json_is_string(v) && json_string_length(v) > 0)) step.file = json_string_value(v);
    else error = where + ": \"screenshot\" must be a file name";
  } else if (json_t* v = json_object_get(item, "state")) {
    step.kind = ScriptStep::Kind::State;
    if ((ok = json_is_string(v) && json_string_length(v) > 0)) step.file = json_string_value(v);
    else error = where + ": \"state\" must be a file name";
  } else if (json_object_get(item, "back")) {
    // This step and the two below carry no data: the key alone selects them and its value is not
    // read.
    step.kind = ScriptStep::Kind::Back;
  } else if (json_object_get(item, "background")) {
    step.kind = ScriptStep::Kind::Background;
  } else if (json_object_get(item, "foreground")) {
    step.kind = ScriptStep::Kind::Foreground;
  } else {
    ok = false;
    error = where + ": unknown step (wait, waitIdle, tap, drag, screenshot, state, back, background, foreground)";
  }
  return ok;
}

}  // namespace

// All or nothing: a fault in any step returns null, so no script plays halfway to a step that
// cannot be read.
std::unique_ptr<ScriptPlayer> ScriptPlayer::parse(const std::string& text, std::string& error) {
  json_error_t jsonError;
  const engine::JsonPtr root(json_loadb(text.data(), text.size(), 0, &jsonError));
  if (!root) {
    error = "not JSON (line " + std::to_string(jsonError.line) + "): " + jsonError.text;
    return nullptr;
  }
  auto player = std::unique_ptr<ScriptPlayer>(new ScriptPlayer());
  // A root that is not an object ends in the same error as missing "steps", since json_is_array is
  // false for null.
  json_t* steps = json_is_object(root.get()) ? json_object_get(root.get(), "steps") : nullptr;
  if (!json_is_array(steps)) {
    error = "\"steps\" must be an array";
    return nullptr;
  }
  // Optional: without the key each frame is drawn.
  if (json_t* draw = json_object_get(root.get(), "drawEveryFrame")) {
    if (!json_is_boolean(draw)) {
      error = "\"drawEveryFrame\" must be true or false";
      return nullptr;
    }
    player->m_drawEveryFrame = json_is_true(draw);
  }
  size_t i;
  json_t* item;
  // An empty array is accepted and gives a player that is finished from the start.
  json_array_foreach(steps, i, item) {
    // A new step each time, so that no seconds or file name carries over from the one before.
    ScriptStep step;
    // Counted from 1 in messages: the array's first item is "step 1".
    if (!parseStep(item, "step " + std::to_string(i + 1), step, error)) return nullptr;
    player->m_steps.push_back(step);
  }
  return player;
}

// Needs an unfinished script, as it reads m_steps[m_index]. Steps done at once call finishStep
// here, which clears m_started again; that is how playSteps tells them from steps that take time.
void ScriptPlayer::startStep() {
  m_started = true;
  m_elapsed = 0;
  const ScriptStep& step = m_steps[m_index];
  engine::InputReceiver* receiver = input();
  switch (step.kind) {
    case ScriptStep::Kind::Tap:
    case ScriptStep::Kind::Drag:
      // Only the press. playSteps lifts the finger on a later frame, so the game runs at least one
      // step with the touch down.
      if (receiver) receiver->touchBegan(kScriptFinger, step.from);
      break;
    case ScriptStep::Kind::Screenshot:
      if (takeScreenshot(step.file)) {
        LOG_INFO("script: screenshot written to %s", step.file.c_str());
      } else {
        LOG_ERROR("script: screenshot '%s' could not be written", step.file.c_str());
        // A failed file is counted, and the script still plays on to its end.
        ++m_failures;
      }
      finishStep();
      break;
    case ScriptStep::Kind::State:
      if (writeState(step.file)) {
        LOG_INFO("script: state written to %s", step.file.c_str());
      } else {
        LOG_ERROR("script: state '%s' could not be written", step.file.c_str());
        ++m_failures;
      }
      finishStep();
      break;
    case ScriptStep::Kind::Back:
      if (receiver) receiver->backKeyPressed();
      finishStep();
      break;
    case ScriptStep::Kind::Background:
      engine::Application::getInstance().enterBackground();
      finishStep();
      break;
    case ScriptStep::Kind::Foreground:
      engine::Application::getInstance().enterForeground();
      finishStep();
      break;
    case ScriptStep::Kind::Wait:
    case ScriptStep::Kind::WaitIdle:
      // Nothing to begin: the step stays started and playSteps counts its time.
      break;
  }
}

// Both change together: a cleared m_started makes playSteps begin the step now at m_index, and
// startStep resets the elapsed time.
void ScriptPlayer::finishStep() {
  ++m_index;
  m_started = false;
}

void ScriptPlayer::onFrame(double dt) {
  const bool skipDrawing = drawingSkipped(m_drawEveryFrame);
  // Done on every call, before the steps, so a renderer attached in between comes off again.
  // takeScreenshot then finds none, attaches it for the picture and takes it off.
  if (skipDrawing) attachRenderer(false);
  playSteps(dt);
  // Done: the run's own last frame and --screenshot draw as usual.
  if (skipDrawing && isFinished()) attachRenderer(true);
}

// A wait of 0.1 s at 0.05 s a frame starts in one call, counts 0.05 and 0.1 in the next two, and
// the step after it starts in the fourth.
void ScriptPlayer::playSteps(double dt) {
  // Instant steps run back to back; a step that takes time holds the rest until it is done.
  while (!isFinished()) {
    if (!m_started) {
      startStep();
      if (!m_started) continue;  // the step finished at once
      return;                    // time-taking steps begin counting from the next frame
    }
    const ScriptStep& step = m_steps[m_index];
    m_elapsed += dt;
    engine::InputReceiver* receiver = input();
    switch (step.kind) {
      case ScriptStep::Kind::Wait:
        // The small margin absorbs rounding: ten frames of 0.1 add up to just under 1.0, and a
        // one-second wait would otherwise last a frame longer.
        if (m_elapsed + 1e-9 < step.seconds) return;
        break;
      case ScriptStep::Kind::WaitIdle:
        // Ends as soon as the director is at rest, or at the limit, so a screen that keeps moving
        // cannot hold the script for good. Reaching the limit warns but is not counted as a
        // failure.
        if (!engine::Director::getInstance().isAtRest() && m_elapsed < step.seconds) return;
        if (m_elapsed >= step.seconds) LOG_WARN("script: still busy after %.1f s; going on", step.seconds);
        break;
      case ScriptStep::Kind::Tap:
        if (receiver) receiver->touchEnded(kScriptFinger, step.from);
        break;
      case ScriptStep::Kind::Drag: {
        // Zero seconds must not divide, and a late frame must not overshoot. A 0.25 s drag at 0.1
        // s a frame gives t = 0.4, 0.8 and then 1.0 in place of 1.2, so x from 100 to 135 passes
        // 114 and 128.
        const double t = step.seconds > 0 ? std::min(1.0, m_elapsed / step.seconds) : 1.0;
        const engine::Vec2 at{static_cast<float>(step.from.x + (step.to.x - step.from.x) * t),
                              static_cast<float>(step.from.y + (step.to.y - step.from.y) * t)};
        // The move to the end point is sent before the finger lifts, so even a drag that lasts one
        // frame shows its full length.
        if (receiver) receiver->touchMoved(kScriptFinger, at);
        if (t < 1.0) return;
        if (receiver) receiver->touchEnded(kScriptFinger, step.to);
        break;
      }
      default:
        // Not reached by the other kinds: they finish inside startStep.
        break;
    }
    finishStep();
    // Time left over is not passed on; the next step starts with the next frame.
    return;
  }
}

}  // namespace host
