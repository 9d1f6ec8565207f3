// Fuzz target: a layout document built into its node tree, its sequences played and the tree drawn
// once. Pictures, sheets, fonts and particle files it names come from the game's assets.
#include <string>

#include "FuzzSupport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LayoutReader.h"
#include "engine/Node.h"

namespace {

// The screens' own root classes stand in as plain layers, so the game's documents read as seeds.
constexpr const char* kGameRootClasses[] = {
    "AddHeartLayer", "CheckinLayer", "EditBoxDialog", "GameBack", "GameFailLayer", "GameFailUpLayer",
    "GameScene", "GameSetting", "GameWinLayer", "GameWinUpLayer", "GetCoinsLayout", "HelpLayer",
    "LevelDetailLayer", "LevelDetailUpLayer", "LevelLayer", "MainScene", "NoCoinsLayout",
    "NoMoreLevelLayer", "UpLevelLayer", "UpModeLockLayer", "TestButtons", "TestPopup"};

engine::RefPtr<engine::LayoutLoaderLibrary> makeLibrary() {
  engine::RefPtr<engine::LayoutLoaderLibrary> library = engine::LayoutLoaderLibrary::newDefaultLibrary();
  for (const char* name : kGameRootClasses) {
    library->registerLoader(name, []() -> engine::RefPtr<engine::Node> { return engine::Layer::create(); });
  }
  return library;
}

}  // namespace

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  static const bool ready = [] {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.addSearchPath(LUMORA_SOURCE_ASSETS "/share");
    files.addSearchPath(LUMORA_SOURCE_ROOT "/tests/fixtures/layout");  // the test documents' pictures
    return true;
  }();
  (void)ready;
  static engine::RefPtr<engine::LayoutLoaderLibrary> library = makeLibrary();
  engine::RefPtr<engine::LayoutReader> reader = engine::LayoutReader::create(library.get());
  engine::RefPtr<engine::Node> root = reader->readNodeGraphFromString(fuzzsupport::textOf(data, size), "fuzz.ccbi");
  if (!root) return 0;
  engine::Director& director = engine::Director::getInstance();
  engine::RefPtr<engine::Scene> scene = engine::Scene::create();
  scene->addChild(root.get());
  director.runWithScene(scene.get());
  for (const std::string& name : reader->getAnimationManager()->getSequenceNames()) {
    reader->getAnimationManager()->runAnimationsForSequenceNamed(name);
    director.advance(0.25);
  }
  director.drawScene();
  director.reset();
  return 0;
}
