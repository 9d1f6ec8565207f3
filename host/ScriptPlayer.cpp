// ScriptPlayer: reading a host script and feeding its steps to the game frame by frame.
#include "ScriptPlayer.h"

#include <jansson.h>

#include <algorithm>
#include <cstdio>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace host {
namespace {

constexpr int kScriptFinger = 0;
constexpr double kDefaultDragSeconds = 0.25;

bool readPoints(json_t* value, size_t count, float* out) {
  if (!json_is_array(value) || json_array_size(value) != count) return false;
  for (size_t i = 0; i < count; ++i) {
    json_t* n = json_array_get(value, i);
    if (!json_is_number(n)) return false;
    out[i] = static_cast<float>(json_number_value(n));
  }
  return true;
}

bool readSeconds(json_t* value, double& out) {
  if (!json_is_number(value) || json_number_value(value) < 0) return false;
  out = json_number_value(value);
  return true;
}

engine::InputReceiver* input() { return engine::Application::getInstance().getInputReceiver(); }

bool takeScreenshot(const std::string& file) {
  engine::Application& app = engine::Application::getInstance();
  engine::RenderSurface* surface = app.getSurface();
  if (!surface) return false;
  engine::Renderer& renderer = surface->renderer();
  renderer.setPresentOnEnd(false);
  engine::Director::getInstance().drawScene();
  const bool ok = surface->screenshot(file);
  renderer.setPresentOnEnd(true);
  return ok;
}

}  // namespace

std::unique_ptr<ScriptPlayer> ScriptPlayer::load(const std::string& path, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open script '" + path + "'";
    return nullptr;
  }
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  auto player = parse(text, error);
  if (!player) error = path + ": " + error;
  return player;
}

std::unique_ptr<ScriptPlayer> ScriptPlayer::parse(const std::string& text, std::string& error) {
  json_error_t jsonError;
  json_t* root = json_loadb(text.data(), text.size(), 0, &jsonError);
  if (!root) {
    error = "not JSON (line " + std::to_string(jsonError.line) + "): " + jsonError.text;
    return nullptr;
  }
  auto player = std::unique_ptr<ScriptPlayer>(new ScriptPlayer());
  json_t* steps = json_is_object(root) ? json_object_get(root, "steps") : nullptr;
  if (!json_is_array(steps)) {
    error = "\"steps\" must be an array";
    json_decref(root);
    return nullptr;
  }
  size_t i;
  json_t* item;
  json_array_foreach(steps, i, item) {
    const std::string where = "step " + std::to_string(i + 1);
    ScriptStep step;
    float p[4];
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
      step.seconds = kDefaultDragSeconds;
      if (!(ok = readPoints(v, 4, p))) {
        error = where + ": \"drag\" must be [x1, y1, x2, y2]";
      } else {
        step.from = {p[0], p[1]};
        step.to = {p[2], p[3]};
        if (json_t* s = json_object_get(item, "seconds"); s && !(ok = readSeconds(s, step.seconds)))
          error = where + ": \"seconds\" must be >= 0";
      }
    } else if (json_t* v = json_object_get(item, "screenshot")) {
      step.kind = ScriptStep::Kind::Screenshot;
      if ((ok = json_is_string(v) && json_string_length(v) > 0)) step.file = json_string_value(v);
      else error = where + ": \"screenshot\" must be a file name";
    } else if (json_object_get(item, "back")) {
      step.kind = ScriptStep::Kind::Back;
    } else if (json_object_get(item, "background")) {
      step.kind = ScriptStep::Kind::Background;
    } else if (json_object_get(item, "foreground")) {
      step.kind = ScriptStep::Kind::Foreground;
    } else {
      ok = false;
      error = where + ": unknown step (wait, waitIdle, tap, drag, screenshot, back, background, foreground)";
    }
    if (!ok) {
      json_decref(root);
      return nullptr;
    }
    player->m_steps.push_back(step);
  }
  json_decref(root);
  return player;
}

void ScriptPlayer::startStep() {
  m_started = true;
  m_elapsed = 0;
  const ScriptStep& step = m_steps[m_index];
  engine::InputReceiver* receiver = input();
  switch (step.kind) {
    case ScriptStep::Kind::Tap:
    case ScriptStep::Kind::Drag:
      if (receiver) receiver->touchBegan(kScriptFinger, step.from);
      break;
    case ScriptStep::Kind::Screenshot:
      if (takeScreenshot(step.file)) {
        LOG_INFO("script: screenshot written to %s", step.file.c_str());
      } else {
        LOG_ERROR("script: screenshot '%s' could not be written", step.file.c_str());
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
      break;
  }
}

void ScriptPlayer::finishStep() {
  ++m_index;
  m_started = false;
}

void ScriptPlayer::onFrame(double dt) {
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
        if (m_elapsed + 1e-9 < step.seconds) return;
        break;
      case ScriptStep::Kind::WaitIdle:
        if (!engine::Director::getInstance().isAtRest() && m_elapsed < step.seconds) return;
        if (m_elapsed >= step.seconds) LOG_WARN("script: still busy after %.1f s; going on", step.seconds);
        break;
      case ScriptStep::Kind::Tap:
        if (receiver) receiver->touchEnded(kScriptFinger, step.from);
        break;
      case ScriptStep::Kind::Drag: {
        const double t = step.seconds > 0 ? std::min(1.0, m_elapsed / step.seconds) : 1.0;
        const engine::Vec2 at{static_cast<float>(step.from.x + (step.to.x - step.from.x) * t),
                              static_cast<float>(step.from.y + (step.to.y - step.from.y) * t)};
        if (receiver) receiver->touchMoved(kScriptFinger, at);
        if (t < 1.0) return;
        if (receiver) receiver->touchEnded(kScriptFinger, step.to);
        break;
      }
      default:
        break;
    }
    finishStep();
    return;
  }
}

}  // namespace host
