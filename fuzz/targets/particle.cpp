// Fuzz target: a particle-designer plist built into a particle system (its texture beside it, by
// name among the game's pictures, or embedded), stepped through its life and drawn.
#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/TextureCache.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  static const bool ready = [] {
    // The test effects' pictures beside the file, as their plists name them.
    fuzzsupport::copyIntoScratch("tests/fixtures/effects/spark.png", "spark.png");
    fuzzsupport::copyIntoScratch("tests/fixtures/effects/bands.png", "bands.png");
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.addSearchPath(fuzzsupport::scratchFolder(), true);
    files.addSearchPath(LUMORA_SOURCE_ASSETS "/share/particle");
    files.addSearchPath(LUMORA_SOURCE_ASSETS "/share");
    return true;
  }();
  (void)ready;
  fuzzsupport::writeScratchFile("fuzz-particle.plist", fuzzsupport::textOf(data, size));
  // An embedded picture is cached under the file's name; each input brings its own.
  engine::TextureCache::getInstance().removeAll();
  engine::RefPtr<engine::ParticleSystem> system = engine::ParticleSystem::create("fuzz-particle.plist");
  if (!system) return 0;
  system->setPosition({160, 240});
  for (int frame = 0; frame < 30; ++frame) system->update(1.0f / 30);
  fuzzsupport::drawOnce(system.get());
  system->update(2.5f);
  fuzzsupport::drawOnce(system.get());
  return 0;
}
