// Fuzz target: a scenario file (a board written as text, its level, settings and steps) read, and
// the game screen it describes built and brought on screen (its steps are not played).
#include "FuzzSupport.h"
#include "runners/BoardScenario.h"
#include "engine/Director.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  std::string error;
  const std::optional<BoardScenario> scenario = BoardScenario::parse(fuzzsupport::textOf(data, size), error);
  if (!scenario) return 0;
  GameScene::LevelPreset preset = ScenarioRun::makePreset(*scenario);
  if (!preset.tileMap) return 0;
  engine::Director& director = engine::Director::getInstance();
  director.runWithScene(GameScene::sceneWithPreset(std::move(preset)).get());
  director.mainLoop(engine::Director::kFrameInterval);
  director.reset();
  return 0;
}
