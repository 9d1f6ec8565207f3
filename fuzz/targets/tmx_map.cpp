// Fuzz target: a TMX map and the external tile sets it names, read, built into a tile map node
// and drawn once. The part of the input after its first NUL byte is the tile set "fuzz.tsx".
#include "FuzzSupport.h"
#include "engine/TMXMap.h"
#include "engine/TMXTiledMap.h"

namespace {

void prepareFolder() {
  // The game's own tile sets and the test maps' shared one, beside the map, as maps name them.
  for (const char* file : {"tiles.tsx", "tiles.png", "portals.tsx", "portals.png"}) {
    fuzzsupport::copyIntoScratch(std::string("assets/share/map/") + file, file);
  }
  fuzzsupport::copyIntoScratch("tests/fixtures/tmx/tilesets/tiles.tsx", "tilesets/tiles.tsx");
  for (const char* file : {"fixture.tsx", "fixture_portals.tsx"}) {
    fuzzsupport::copyIntoScratch(std::string("tests/fixtures/board/share/map/") + file, file);
  }
}

}  // namespace

LUMORA_FUZZ_TARGET {
  static const bool ready = (fuzzsupport::setUpOnce(), prepareFolder(), true);
  (void)ready;
  const std::string text = fuzzsupport::textOf(data, size);
  const auto [map, tileSet] = fuzzsupport::splitAtNul(text);
  fuzzsupport::writeScratchFile("fuzz.tsx", tileSet);
  engine::RefPtr<engine::TMXMap> parsed =
      engine::TMXMap::loadFromString(std::string(map), fuzzsupport::scratchFolder() + "map.tmx");
  if (!parsed) return 0;
  engine::RefPtr<engine::TMXTiledMap> node = engine::TMXTiledMap::createWithMap(parsed.get());
  fuzzsupport::drawOnce(node.get());
  return 0;
}
