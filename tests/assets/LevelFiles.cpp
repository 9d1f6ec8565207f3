/*
 * Turns a level number into a parsed map: the path is built under the asset root, the whole file
 * is read into a string, and the TMX reader gets that string together with its path. The results
 * sit in a static, so later callers share one load.
 */
#include "assets/LevelFiles.h"

#include <fstream>
#include <iterator>

namespace levels {

const std::set<uint32_t>& blockGids() {
  static const std::set<uint32_t> gids{2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  return gids;
}

std::string assetRoot() { return LUMORA_SOURCE_ASSETS; }

std::string mapPath(int level) { return assetRoot() + "/share/map/" + std::to_string(level) + ".tmx"; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened gives an empty string, not an error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<engine::RefPtr<engine::TMXMap>>& allMaps() {
  static const std::vector<engine::RefPtr<engine::TMXMap>> maps = [] {
    std::vector<engine::RefPtr<engine::TMXMap>> loaded(kLevelCount + 1);
    for (int level = 1; level <= kLevelCount; ++level) {
      const std::string path = mapPath(level);
      loaded[level] = engine::TMXMap::loadFromString(readFile(path), path);
    }
    return loaded;
  }();
  return maps;
}

uint32_t boardTile(const engine::TMXMap& map, const std::string& layer, int x, int y) {
  const engine::TMXLayerData* data = map.layerNamed(layer);
  // Map rows count from the top, so board y 0 reads row 8.
  return data ? data->tileGIDAt(x, kBoardSize - 1 - y) : 0;
}

}  // namespace levels
