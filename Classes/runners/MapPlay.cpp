// MapPlay: reading, watching and showing a designer's map in the running game.
#include "runners/MapPlay.h"

#include <filesystem>

#include "board/GameScene.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

// Builds the scene for a map file and rebuilds it when the file changes. firstScene records the
// file's stamp and loads the level; afterStep then compares stamps at intervals and, on a change,
// either replaces the scene or lays an error panel over the running one. m_stamp and m_error carry
// the state between these calls.
constexpr int kErrorPanelTag = 0x4d41;  // one panel at a time over a running level
constexpr int kErrorPanelDepth = 10000;
constexpr float kMargin = 16;
constexpr float kTitleSize = 16, kTextSize = 12;
constexpr const char* kFont = "Arial";

}  // namespace

engine::RefPtr<engine::Scene> MapPlay::firstScene() {
  // Taken before the load, so a save made while the map is being read still shows as a change at
  // the next look.
  m_stamp = fileStamp();
  if (engine::RefPtr<engine::Scene> level = buildLevel()) return level;
  engine::RefPtr<engine::Scene> scene = engine::Scene::create();
  scene->addChild(errorPanel(m_source.mapPath, m_error).get(), kErrorPanelDepth, kErrorPanelTag);
  return scene;
}

// On failure m_error keeps the reason for the panel and null is returned. m_loads counts only the
// loads that succeeded.
engine::RefPtr<engine::Scene> MapPlay::buildLevel() {
  std::optional<GameScene::LevelPreset> preset = MapLevel::load(m_source, m_error);
  if (!preset) {
    LOG_ERROR("map: %s cannot be played: %s", m_source.mapPath.c_str(), m_error.c_str());
    return nullptr;
  }
  m_error.clear();
  ++m_loads;
  LOG_INFO("map: playing %s as level %d", m_source.mapPath.c_str(), m_source.stage);
  return GameScene::sceneWithPreset(std::move(*preset));
}

// Joins write time and size, so a change in either counts. A missing file has a stamp of its own,
// so both its removal and its return are noticed.
std::string MapPlay::fileStamp() const {
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(m_source.mapPath, ec);
  if (ec) return "absent";
  const auto size = std::filesystem::file_size(m_source.mapPath, ec);
  // The clock's tick count is a 128-bit integer with some standard libraries (libc++), which
  // to_string does not take.
  const auto ticks = static_cast<long long>(time.time_since_epoch().count());
  return std::to_string(ticks) + "/" + std::to_string(ec ? 0 : size);
}

void MapPlay::afterStep() {
  // Steps are counted only while watching, and the file is looked at on every kWatchSteps-th one.
  if (!m_watch || ++m_steps % kWatchSteps != 0) return;
  const std::string stamp = fileStamp();
  if (stamp == m_stamp) return;
  // Stored before the build, so a broken map is tried once per change and not again at each look.
  m_stamp = stamp;
  LOG_INFO("map: %s changed; rebuilding the level", m_source.mapPath.c_str());
  engine::Director& director = engine::Director::getInstance();
  if (engine::RefPtr<engine::Scene> level = buildLevel()) {
    director.replaceScene(level.get());
    return;
  }
  engine::Scene* running = director.getRunningScene();
  if (!running) return;
  // The old panel goes first, so repeated bad saves do not stack panels. The level beneath stays
  // in place.
  if (engine::Node* old = running->getChildByTag(kErrorPanelTag)) old->removeFromParent();
  running->addChild(errorPanel(m_source.mapPath, m_error).get(), kErrorPanelDepth, kErrorPanelTag);
}

engine::RefPtr<engine::Node> MapPlay::errorPanel(const std::string& mapPath, const std::string& error) {
  const engine::Size screen = engine::Director::getInstance().getWinSize();
  engine::RefPtr<engine::LayerColor> panel = engine::LayerColor::create({24, 16, 40, 235}, screen.width, screen.height);
  const float width = screen.width - 2 * kMargin;
  float top = screen.height - 3 * kMargin;
  auto addText = [&](const std::string& text, float size, engine::Color3B colour) {
    engine::RefPtr<engine::Label> label = engine::Label::createWithSystemFont(text, kFont, size, engine::Size(width, 0));
    if (!label) return;
    // Anchored at its top left, so `top` is the label's upper edge. A label 20 high moves the next
    // one down by 36.
    label->setAnchorPoint({0, 1});
    label->setPosition(kMargin, top);
    label->setColor(colour);
    panel->addChild(label.get());
    top -= label->getContentSize().height + kMargin;
  };
  addText("This map cannot be played", kTitleSize, {255, 210, 90});
  addText(std::filesystem::path(mapPath).filename().string(), kTextSize, {200, 200, 220});
  addText(error, kTextSize, {255, 255, 255});
  addText("Save the map again to rebuild the level.", kTextSize, {170, 230, 170});
  return panel;
}
