// Fuzz target: a sprite-sheet plist (any of the texture-packer formats) read into sprite frames,
// one sprite of each frame drawn. Its texture is found beside it among the game's pictures.
#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Plist.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  static const bool ready = [] {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.addSearchPath(fuzzsupport::scratchFolder(), true);
    files.addSearchPath(LUMORA_SOURCE_ASSETS "/share");
    return true;
  }();
  (void)ready;
  const std::string text = fuzzsupport::textOf(data, size);
  fuzzsupport::writeScratchFile("fuzz-sheet.plist", text);
  engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
  frames.removeAll();
  if (frames.addSpriteFramesWithFile("fuzz-sheet.plist") == 0) return 0;
  engine::RefPtr<engine::Node> sheet = engine::Node::create();
  const engine::PlistValue plist = engine::parsePlist(text, "fuzz-sheet.plist");
  for (const auto& [name, entry] : plist["frames"].dict()) {
    if (frames.hasFrame(name)) sheet->addChild(engine::Sprite::createWithSpriteFrameName(name).get());
  }
  fuzzsupport::drawOnce(sheet.get());
  frames.removeAll();
  return 0;
}
