// MapLevel: a level played from a map file anywhere on disk (one being drawn in Tiled) with a
// catalogue level's record, or with the record's fields given on the command line. The desktop
// host's --map and lumora-tool's calibrate build their game screens from it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/GameScene.h"
#include "progress/LevelItem.h"

// The record's fields a designer gives; what is left unset comes from the catalogue's record.
struct LevelFields {
  std::optional<int> moves;
  std::optional<int> goal;                  // LevelItem::PassType
  std::optional<int> colours;
  std::optional<std::array<int, 3>> stars;  // one, two and three star scores
  std::optional<std::array<int, 2>> fruit;  // fruit A and B to bring down
  std::optional<std::vector<std::pair<int, int>>> collect;  // piece code, amount; at most four

  // Reads the field option at argv[i] (--moves N, --goal NAME, --colours N, --stars A,B,C,
  // --fruit A,B, --collect CODE:N,...) and its value. Returns the arguments taken: 0 when argv[i]
  // is no field option, -1 with the reason in `error` for a bad value.
  int parseOption(int argc, char** argv, int i, std::string& error);
  // The lines of usage text for the options above.
  static const char* usage();
};

// What to play: a map file and the stage whose record (and number) the level takes.
struct MapLevelSource {
  std::string mapPath;
  int stage = 0;
  LevelFields fields;
};

class MapLevel {
 public:
  // Level `stage`'s catalogue record with `fields` laid over it. A stage the catalogue lacks (a new
  // level) starts from an empty record and must be given its moves, colours and stars; the goal is
  // then a score unless given. Null with the reason in `error` otherwise. The catalogue is read
  // through GameData when it has not been yet.
  static std::shared_ptr<LevelItem> makeRecord(int stage, const LevelFields& fields, std::string& error);
  // Reads a map file for play: a well-formed orthogonal 9 x 9 map with "title" and "start" layers.
  // Null with one line saying why (the reader's own message for a malformed file) in `error`.
  static engine::RefPtr<engine::TMXTiledMap> loadMap(const std::string& path, std::string& error);
  // The record and the map together, as the preset a game screen is built from.
  static std::optional<GameScene::LevelPreset> load(const MapLevelSource& source, std::string& error);
};
