// BoardScenario: reading a scenario file, building its board through the game screen's own set-up,
// and the headless run that plays the steps and reports each settled state.
#include "board/BoardScenario.h"

#include <cxxabi.h>
#include <jansson.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "board/RandomSource.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/Touch.h"
#include "progress/GameData.h"
#include "progress/LevelCatalog.h"
#include "services/AnalyticsBackend.h"
#include "services/HostBridge.h"
#include "services/OnlineParams.h"
#include "services/RecordingAnalytics.h"
#include "services/Analytics.h"
#include "services/RecordingTransport.h"

using namespace engine;

namespace {

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

// The readers below compare sizes with this and place cells through GameScene::cellIndex. The map
// text and some fault messages write the number 9 out by hand, so a change of board size has to
// touch those as well.
constexpr int kSize = GameScene::kBoardSize;
constexpr double kMaxWaitSeconds = 3600;

// Collects the first fault with the field it concerns.
struct Faults {
  // Stays empty until something fails. Later calls to fail leave it alone, so the user reads the
  // fault nearest the cause and not one that followed from it.
  std::string message;
  // The result is false on purpose: a reader can write "return faults.fail(...)" and both record
  // the reason and stop its caller in one statement.
  bool fail(const std::string& field, const std::string& why) {
    if (message.empty()) message = field + ": " + why;
    return false;
  }
};

// An integer field: a JSON integer, or a decimal text as the stage file writes it.
bool readStageInt(json_t* value, const std::string& field, int32_t& out, Faults& faults) {
  if (json_is_integer(value)) {
    const json_int_t v = json_integer_value(value);
    // Tested on the 64-bit JSON value before the cast. After it, 4294967297 would already have
    // become 1 and would pass as a valid number.
    if (v < INT32_MIN || v > INT32_MAX) return faults.fail(field, "out of the 32-bit range");
    out = static_cast<int32_t>(v);
    return true;
  }
  if (json_is_string(value)) {
    // A text goes straight to LevelCatalog::toInt, so the range test above covers JSON integers
    // only. Any limit on the meaning of the value has to be tested by the caller afterwards, as
    // readLevel does.
    out = LevelCatalog::toInt(json_string_value(value));
    return true;
  }
  // The jansson type tests are false for a null pointer, so an absent field falls through to here
  // and the pointer tells "missing" from a wrong type.
  return faults.fail(field, value ? "must be an integer or a decimal text" : "missing");
}

// A list field ("fruit", "candy"): a comma-separated text, or a single number.
bool readStageList(json_t* value, const std::string& field, std::vector<std::string>& out, Faults& faults) {
  if (json_is_string(value)) {
    out = LevelCatalog::splitList(json_string_value(value));
    return true;
  }
  if (json_is_integer(value)) {
    // A bare number becomes a list of one text. That suits "candy": 0, which means no targets,
    // while "fruit": 3 gives one entry and is then refused by the size test in readLevel.
    out = {std::to_string(json_integer_value(value))};
    return true;
  }
  return faults.fail(field, value ? "must be a comma-separated text" : "missing");
}

// Builds the LevelItem in a local and hands it to the scenario only after every test has passed,
// so a failed read leaves out.level as it was. All fields are required, and keys of the level
// object that are not asked for here are ignored.
bool readLevel(json_t* level, BoardScenario& out, Faults& faults) {
  if (!json_is_object(level)) return faults.fail("level", level ? "must be an object" : "missing");
  auto item = std::make_shared<LevelItem>();
  struct Plain {
    const char* key;
    int index;
  };
  // Pairs the key of the stage file with its slot in LevelItem::data. A further plain number needs
  // one row here, and the loop below then makes it a required field.
  const Plain plain[] = {{"stageid", LevelItem::kStageId},   {"move", LevelItem::kMoves},
                         {"onestar", LevelItem::kOneStar},   {"twostar", LevelItem::kTwoStar},
                         {"threestar", LevelItem::kThreeStar}, {"passtype", LevelItem::kPassType},
                         {"candynum", LevelItem::kCandyNum}};
  for (const Plain& p : plain) {
    if (!readStageInt(json_object_get(level, p.key), std::string("level.") + p.key, item->data[p.index], faults))
      return false;
  }
  // The getters read the slots just filled, so these limits must come after the loop. They also
  // cover values that came in as text.
  if (item->getPassType() < 1 || item->getPassType() > 5) return faults.fail("level.passtype", "must be 1..5");
  if (item->getCandyNum() < 1 || item->getCandyNum() > 6) return faults.fail("level.candynum", "must be 1..6");
  if (item->getMoves() < 0) return faults.fail("level.move", "must not be negative");

  std::vector<std::string> fruit;
  if (!readStageList(json_object_get(level, "fruit"), "level.fruit", fruit, faults)) return false;
  if (fruit.size() < 2) return faults.fail("level.fruit", "needs two numbers (fruit A, fruit B)");
  item->data[LevelItem::kFruitA] = LevelCatalog::toInt(fruit[0].c_str());
  item->data[LevelItem::kFruitB] = LevelCatalog::toInt(fruit[1].c_str());

  std::vector<std::string> candy;
  if (!readStageList(json_object_get(level, "candy"), "level.candy", candy, faults)) return false;
  if (candy.empty()) return faults.fail("level.candy", "needs the number of collect targets");
  const int targets = LevelCatalog::toInt(candy[0].c_str());
  // This has to precede the size test below: a negative count would turn into a huge size_t there,
  // and a count above the maximum would write past the slots for codes and amounts.
  if (targets < 0 || targets > LevelItem::kMaxCollectTargets) return faults.fail("level.candy", "0..4 targets");
  // The list is the count followed by code and amount pairs. For "2,101,5,102,7" the count is 2,
  // so at least 1 + 2 * 2 = 5 entries are needed; the codes are entries 1 and 3, the amounts 2 and
  // 4. Entries beyond these are ignored.
  if (candy.size() < static_cast<size_t>(1 + 2 * targets))
    return faults.fail("level.candy", "needs a code and a count for each target");
  item->data[LevelItem::kCollectCount] = targets;
  for (int k = 0; k < targets; ++k) {
    item->data[LevelItem::kCollectCode1 + k] = LevelCatalog::toInt(candy[1 + 2 * k].c_str());
    item->data[LevelItem::kCollectAmount1 + k] = LevelCatalog::toInt(candy[2 + 2 * k].c_str());
  }
  out.level = std::move(item);
  return true;
}

// Nine strings, top row first; hands each (x, y, text of that row) to `row`.
bool readRows(json_t* value, const std::string& field, Faults& faults,
              const std::function<bool(int y, const std::string& text, const std::string& rowField)>& row) {
  if (!json_is_array(value) || json_array_size(value) != kSize)
    return faults.fail(field, "must be an array of 9 strings, the top row first");
  for (int i = 0; i < kSize; ++i) {
    json_t* text = json_array_get(value, i);
    const std::string rowField = field + "[" + std::to_string(i) + "]";
    if (!json_is_string(text)) return faults.fail(rowField, "must be a string");
    // The file lists the top row first while y grows upwards, so entry 0 is handed over as y = 8
    // and entry 8 as y = 0. The callback records its own fault, and a false from it ends the
    // reading at once.
    if (!row(kSize - 1 - i, json_string_value(text), rowField)) return false;
  }
  return true;
}

// Accepts digits only, so a sign, a space or an empty text fails. Six digits at most keep the
// value within 999999, which atoi can return without overflow. On failure the output is not
// changed.
bool parseNumber(const std::string& digits, int& out) {
  if (digits.empty() || digits.size() > 6) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  out = std::atoi(digits.c_str());
  return true;
}

// One board token into a cell; false for a token outside the grammar.
bool parseToken(const std::string& token, BoardScenario::Cell& cell) {
  // Set before the token is known to be valid, which does no harm because a false result rejects
  // the whole scenario. For "." and "_" this is the only field written; type 0 then tells
  // fillFromScenario to place no piece.
  cell.exists = token != ".";
  if (token == "." || token == "_") return true;
  struct Obstacle {
    const char* token;
    int type, power;
  };
  // Fixed pieces with the type and power they get on the board. scenarioToken turns the same types
  // back into these texts, so a row added here needs its counterpart there or the report will show
  // "?".
  static const Obstacle obstacles[] = {{"X", 99, 0},    {"B1", 100, -2}, {"B2", 101, -2}, {"B3", 102, -2},
                                       {"B4", 103, -2}, {"B5", 104, -2}, {"Q", 105, -2},  {"C", 106, -2},
                                       {"CM", 107, -2}, {"D", 109, -2},  {"M", 110, -2},  {"FA", 11, -2},
                                       {"FB", 12, -2}};
  // The whole token must match, so "CM" is not taken for "C", and "B12" matches nothing here and
  // is refused by the digit test further down.
  for (const Obstacle& o : obstacles) {
    if (token == o.token) {
      cell.type = o.type;
      cell.power = o.power;
      return true;
    }
  }
  // The number after "Dz" goes into state and not into power: "Dz5" gives type 109, power 20,
  // state 5. A plain "D" has been handled by the table, and "Dz" without digits fails in
  // parseNumber.
  if (token.rfind("Dz", 0) == 0) {
    cell.type = 109;
    cell.power = 20;
    return parseNumber(token.substr(2), cell.state);
  }
  // What remains must be a colour digit from 1 to 6, with an optional suffix for the power.
  // Reading the first character relies on readBoard having refused empty tokens.
  if (token[0] < '1' || token[0] > '6') return false;
  cell.type = token[0] - '0';
  const std::string suffix = token.substr(1);
  struct Suffix {
    const char* text;
    int power;
  };
  // Compared as a whole, so the order of rows does not matter: "3lk" gives type 3 with power 103
  // and is not cut short at "l". The empty suffix stands for a plain piece with power 0.
  static const Suffix suffixes[] = {{"", 0},    {"s", 3},   {"h", 4},   {"b", 1},  {"c", 2},
                                    {"+", -1},  {"l", 101}, {"k", 102}, {"lk", 103}};
  for (const Suffix& s : suffixes) {
    if (suffix == s.text) {
      cell.power = s.power;
      return true;
    }
  }
  // The only suffix with a number of its own: "2t15" is colour 2 with a countdown of 15, and "2t"
  // fails because the digits are missing.
  if (suffix[0] == 't') {
    cell.power = Candy::POWER_DL;
    return parseNumber(suffix.substr(1), cell.countDown);
  }
  return false;
}

bool readBoard(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return faults.fail("board", "missing");
  return readRows(value, "board", faults, [&](int y, const std::string& text, const std::string& field) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    // Two spaces in a row yield an empty token. With only eight real tokens the count would still
    // be 9, which is why the loop below also tests each token for being empty.
    for (std::string token; std::getline(in, token, ' ');) tokens.push_back(token);
    if (tokens.size() != kSize) return faults.fail(field, "must hold 9 tokens separated by one space");
    for (int x = 0; x < kSize; ++x) {
      BoardScenario::Cell& cell = out.cells[GameScene::cellIndex(x, y)];
      if (tokens[x].empty() || !parseToken(tokens[x], cell))
        return faults.fail(field, "token " + std::to_string(x + 1) + " \"" + tokens[x] + "\" is not a board token");
    }
    return true;
  });
}

// Must run after readBoard, because it relies on the exists flag of the cells. The field is
// optional; without it the cells keep the ice value they were created with.
bool readIce(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
  return readRows(value, "ice", faults, [&](int y, const std::string& text, const std::string& field) {
    if (text.size() != kSize) return faults.fail(field, "must hold 9 digits");
    for (int x = 0; x < kSize; ++x) {
      BoardScenario::Cell& cell = out.cells[GameScene::cellIndex(x, y)];
      if (text[x] < '0' || text[x] > '2') return faults.fail(field, "digits are 0, 1 or 2");
      cell.ice = text[x] - '0';
      // Ice on an absent cell is refused since fillFromScenario skips such cells: the ice would
      // show in the map layer but not be counted in leftJelly.
      if (cell.ice && !cell.exists)
        return faults.fail(field, "column " + std::to_string(x) + " has ice on a cell that does not exist");
    }
    return true;
  });
}

// Unlike ice, a role may stand on a cell that does not exist, and fillFromScenario carries it over
// there too. A portal end on the same cell replaces the role later.
bool readRoles(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
  return readRows(value, "roles", faults, [&](int y, const std::string& text, const std::string& field) {
    if (text.size() != kSize) return faults.fail(field, "must hold 9 characters");
    for (int x = 0; x < kSize; ++x) {
      int& role = out.cells[GameScene::cellIndex(x, y)].role;
      switch (text[x]) {
        case '.': role = GameScene::kRoleNone; break;
        case 'S': role = GameScene::kRoleStart; break;
        case 'E': role = GameScene::kRoleEnd; break;
        case 'F': role = GameScene::kRoleFruitEnd; break;
        case 'B': role = GameScene::kRoleBegin; break;
        default: return faults.fail(field, std::string("role '") + text[x] + "' is none of . S E F B");
      }
    }
    return true;
  });
}

// Serves both for cell coordinates, 0..8, and for button tags, where the limits are those of a
// 32-bit integer. A missing array entry is a null pointer and fails like a wrong type. The limits
// are tested before the cast to int.
bool readCellNumber(json_t* value, const std::string& field, int low, int high, int& out, Faults& faults) {
  if (!json_is_integer(value) || json_integer_value(value) < low || json_integer_value(value) > high)
    return faults.fail(field, "must be an integer " + std::to_string(low) + ".." + std::to_string(high));
  out = static_cast<int>(json_integer_value(value));
  return true;
}

bool readPortals(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
  // fillFromScenario uses the position in this list as an index into the screen's portals, so the
  // limit here is what keeps that write within bounds.
  if (!json_is_array(value) || json_array_size(value) > GameScene::kPortalPairs)
    return faults.fail("portals", "must be an array of at most 9 pairs");
  for (size_t k = 0; k < json_array_size(value); ++k) {
    json_t* pair = json_array_get(value, k);
    const std::string field = "portals[" + std::to_string(k) + "]";
    if (!json_is_array(pair) || json_array_size(pair) != 4) return faults.fail(field, "must be [fromX, fromY, toX, toY]");
    std::array<int, 4> ends{};
    for (int i = 0; i < 4; ++i) {
      if (!readCellNumber(json_array_get(pair, i), field, 0, 8, ends[i], faults)) return false;
    }
    out.portals.push_back(ends);
  }
  return true;
}

bool readSettings(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
  if (!json_is_object(value)) return faults.fail("settings", "must be an object");
  const char* key;
  json_t* v;
  json_object_foreach(value, key, v) {
    const std::string field = std::string("settings.") + key;
    if (!*key) return faults.fail("settings", "a key is empty");
    if (json_is_boolean(v)) {
      out.settings.emplace_back(key, json_is_true(v));
    } else if (json_is_integer(v)) {
      if (json_integer_value(v) < INT32_MIN || json_integer_value(v) > INT32_MAX)
        return faults.fail(field, "out of the 32-bit range");
      out.settings.emplace_back(key, static_cast<int>(json_integer_value(v)));
    } else if (json_is_string(v)) {
      // The explicit std::string matters: a bare const char* can convert to bool, and the setting
      // could then be stored as a boolean. prepare picks the store call by the type kept here.
      out.settings.emplace_back(key, std::string(json_string_value(v)));
    } else {
      return faults.fail(field, "must be an integer, a boolean or a string");
    }
  }
  return true;
}

bool readOnline(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
  if (!json_is_object(value)) return faults.fail("online", "must be an object of strings");
  const char* key;
  json_t* v;
  json_object_foreach(value, key, v) {
    if (!json_is_string(v)) return faults.fail(std::string("online.") + key, "must be a string");
    out.online[key] = json_string_value(v);
  }
  return true;
}

bool readStep(json_t* step, const std::string& field, BoardScenario::Step& out, Faults& faults) {
  // Exactly one key is allowed, so a step cannot mix two actions and the order of the tests below
  // has no effect on the result.
  if (!json_is_object(step) || json_object_size(step) != 1)
    return faults.fail(field, "must be an object with one of swap, drag, tap, button, wait");
  using Kind = BoardScenario::Step::Kind;
  // Shared by swap and tap, which differ only in the count: four numbers for two cells, two
  // numbers for one. Coordinates go into out.cells in the order written.
  auto cells = [&](json_t* list, const char* name, size_t count) {
    const std::string f = field + "." + name;
    if (!json_is_array(list) || json_array_size(list) != count)
      return faults.fail(f, "must be an array of " + std::to_string(count) + " numbers");
    for (size_t i = 0; i < count; ++i) {
      if (!readCellNumber(json_array_get(list, i), f, 0, 8, out.cells[i], faults)) return false;
    }
    return true;
  };
  if (json_t* v = json_object_get(step, "swap")) {
    out.kind = Kind::Swap;
    return cells(v, "swap", 4);
  }
  if (json_t* v = json_object_get(step, "tap")) {
    out.kind = Kind::Tap;
    return cells(v, "tap", 2);
  }
  if (json_t* v = json_object_get(step, "drag")) {
    out.kind = Kind::Drag;
    const std::string f = field + ".drag";
    if (!json_is_array(v) || json_array_size(v) != 4) return faults.fail(f, "must be [x, y, dx, dy]");
    for (int i = 0; i < 2; ++i) {
      if (!readCellNumber(json_array_get(v, i), f, 0, 8, out.cells[i], faults)) return false;
    }
    json_t* dx = json_array_get(v, 2);
    json_t* dy = json_array_get(v, 3);
    // The offset is in screen points and not in cells, so it may be fractional or negative and may
    // end outside the board. The start cell is still held to 0..8.
    if (!json_is_number(dx) || !json_is_number(dy) || std::fabs(json_number_value(dx)) > 1000 ||
        std::fabs(json_number_value(dy)) > 1000)
      return faults.fail(f, "dx and dy must be numbers of screen points within 1000");
    out.dx = static_cast<float>(json_number_value(dx));
    out.dy = static_cast<float>(json_number_value(dy));
    return true;
  }
  if (json_t* v = json_object_get(step, "button")) {
    out.kind = Kind::Button;
    return readCellNumber(v, field + ".button", INT32_MIN, INT32_MAX, out.tag, faults);
  }
  // These tests ask whether the key is present, not whether its value is zero, so "wait": 0 is a
  // valid step; run still settles and reports after it.
  if (json_t* v = json_object_get(step, "wait")) {
    out.kind = Kind::Wait;
    if (!json_is_number(v) || !(json_number_value(v) >= 0) || json_number_value(v) > kMaxWaitSeconds)
      return faults.fail(field + ".wait", "must be a number of seconds, 0..3600");
    out.seconds = json_number_value(v);
    return true;
  }
  return faults.fail(field, "must be an object with one of swap, drag, tap, button, wait");
}

bool readSteps(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
  if (!json_is_array(value)) return faults.fail("steps", "must be an array");
  for (size_t i = 0; i < json_array_size(value); ++i) {
    BoardScenario::Step step;
    if (!readStep(json_array_get(value, i), "steps[" + std::to_string(i) + "]", step, faults)) return false;
    out.steps.push_back(step);
  }
  return true;
}

// A map of the scenario's shape: "title" tiles on existing cells, "ice" tiles as written, the other
// layers empty, over the game's own tile set so that play can change the ice as on any level.
RefPtr<TMXTiledMap> scenarioMap(const BoardScenario& scenario) {
  const std::string tileSet = FileUtils::getInstance().fullPathForFilename("share/map/tiles.tsx");
  if (tileSet.empty()) {
    LOG_ERROR("scenario: the tile set share/map/tiles.tsx is missing");
    return nullptr;
  }
  // The map exists only as text but gets a path beside the tile set. The relative source
  // "tiles.tsx" in the XML is meant to be resolved from that folder.
  const std::string folder = tileSet.substr(0, tileSet.find_last_of('/') + 1);
  // Writes one layer as CSV, asking gid for the tile of each cell. Map rows are counted from the
  // top, so tileCoorYToPosY turns the row into the y of the board. The comma is left out after the
  // last tile only.
  auto layer = [&](const char* name, int id, const std::function<int(const BoardScenario::Cell&)>& gid) {
    std::string text = std::string(" <layer id=\"") + std::to_string(id) + "\" name=\"" + name +
                       "\" width=\"9\" height=\"9\">\n  <data encoding=\"csv\">\n";
    for (int row = 0; row < kSize; ++row) {
      for (int x = 0; x < kSize; ++x) {
        text += std::to_string(gid(scenario.cell(x, GameScene::tileCoorYToPosY(row))));
        if (row != kSize - 1 || x != kSize - 1) text += ",";
      }
      text += "\n";
    }
    return text + "</data>\n </layer>\n";
  };
  auto none = [](const BoardScenario::Cell&) { return 0; };
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
      "renderorder=\"right-down\" width=\"9\" height=\"9\" tilewidth=\"70\" tileheight=\"70\" infinite=\"0\">\n"
      " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n";
  xml += layer("title", 1, [](const BoardScenario::Cell& c) { return c.exists ? 1 : 0; });
  // Tile numbers start at 1 and 0 means no tile. Two layers of ice use tile 3 and one layer uses
  // tile 4, so the numbers run opposite to the thickness and cannot be computed by adding the ice
  // value.
  xml += layer("ice", 2, [](const BoardScenario::Cell& c) { return c.ice == 2 ? 3 : c.ice == 1 ? 4 : 0; });
  xml += layer("block", 3, none);
  xml += layer("candy", 4, none);
  xml += layer("start", 5, none);
  xml += "</map>\n";
  RefPtr<TMXMap> map = TMXMap::loadFromString(xml, folder + "scenario.tmx");
  return map ? TMXTiledMap::createWithMap(map.get()) : nullptr;
}

// Fills the board fields as the map set-up would from the same cells.
void fillFromScenario(const BoardScenario& scenario, GameScene& screen) {
  for (int x = 0; x < kSize; ++x) {
    for (int y = 0; y < kSize; ++y) {
      const BoardScenario::Cell& cell = scenario.cell(x, y);
      const int idx = GameScene::cellIndex(x, y);
      screen.cellRole[idx] = cell.role;
      if (!cell.exists) continue;
      screen.markCellShape(x, y);
      // One value holds both facts: 0 is no cell, 1 a bare cell, 2 and 3 a cell with one or two
      // layers of ice. report subtracts 1 to get the ice back, so both places must keep this
      // coding.
      screen.cellMask[idx] = 1 + cell.ice;
      // Counts layers and not cells: a cell with ice 2 adds 2. goalMet waits for this sum to reach
      // 0 on ice levels.
      screen.leftJelly += cell.ice;
      if (cell.type == 0) continue;
      screen.addCandy(x, y, cell.type, cell.power, cell.countDown);
      // The piece is read back from the board because the remaining fields are set on the object
      // itself. If the cell is still empty, the counters and pointers below are left untouched.
      Candy* piece = screen.board[idx];
      if (!piece) continue;
      piece->state = cell.state;
      if (cell.type == 109) screen.dogCandy = piece;
      if (cell.type == 11 || cell.type == 12) ++screen.inMapFruitCount;
      // A single value for the whole screen, so with several countdown pieces the last one visited
      // wins. The loops go column by column from x = 0, and upwards within a column.
      if (cell.power == Candy::POWER_DL) screen.dlCountDown = cell.countDown;
    }
  }
  // Runs after the cell loop so that the portal roles replace what the "roles" rows gave for the
  // same cells. Done earlier, the loop would overwrite them. If two pairs share a cell, the later
  // pair decides its role.
  for (size_t k = 0; k < scenario.portals.size(); ++k) {
    const std::array<int, 4>& p = scenario.portals[k];
    screen.portals[k] = {Vec2(float(p[0]), float(p[1])), Vec2(float(p[2]), float(p[3]))};
    screen.cellRole[GameScene::cellIndex(p[0], p[1])] = GameScene::kRolePortalIn;
    screen.cellRole[GameScene::cellIndex(p[2], p[3])] = GameScene::kRolePortalOut;
  }
}

std::string className(const Node* node) {
  int status = 0;
  // With a null buffer the function allocates the name with malloc, so the caller must free it. If
  // demangling fails, the raw type name is returned, and free accepts the null pointer.
  char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : typeid(*node).name();
  std::free(name);
  return result;
}

json_t* stringArray(const std::vector<std::string>& items) {
  json_t* array = json_array();
  // json_array_append_new takes over the reference to the new string, so nothing is released here.
  // The caller owns the returned array and passes it on in the same way.
  for (const std::string& item : items) json_array_append_new(array, json_string(item.c_str()));
  return array;
}

// Walks from y = 8 down to 0, the reverse of readRows, so that reported rows appear in the order
// of the scenario file. The board uses a space as separator and the ice an empty text, matching
// what readBoard and readIce expect.
json_t* rows(const std::function<std::string(int x, int y)>& cell, const char* separator) {
  json_t* array = json_array();
  for (int y = kSize - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < kSize; ++x) {
      if (x) row += separator;
      row += cell(x, y);
    }
    json_array_append_new(array, json_string(row.c_str()));
  }
  return array;
}

// Whether the level's goal is met, as the finish test judges it.
bool goalMet(const GameScene& s) {
  const LevelItem& item = *s.levelItem;
  // The one-star score is required for every pass type, so clearing all the ice with too low a
  // score is not a win. Types without a case of their own below need nothing more than this score.
  if (s.score < item.getOneStarScore()) return false;
  switch (item.getPassType()) {
    case LevelItem::kPassIce: return s.leftJelly == 0;
    case LevelItem::kPassFruit: return s.leftFruit[0] <= 0 && s.leftFruit[1] <= 0;
    case LevelItem::kPassCollect: return s.targetLeft[0] <= 0 && s.targetLeft[1] <= 0 && s.targetLeft[2] <= 0;
    default: return true;
  }
}

// Null when a transport of another class is installed, for which the callers check. The report
// then shows empty lists instead of failing, and the same holds for the analytics recorder below.
RecordingTransport* recorder() { return dynamic_cast<RecordingTransport*>(HostBridge::getTransport()); }
RecordingAnalytics* analyticsRecorder() { return dynamic_cast<RecordingAnalytics*>(Analytics::getBackend()); }

// The event ids of the analytics events recorded from `from` on.
std::vector<std::string> eventIds(size_t from) {
  std::vector<std::string> ids;
  RecordingAnalytics* r = analyticsRecorder();
  if (!r) return ids;
  for (size_t i = from; i < r->calls.size(); ++i) {
    // Other kinds of recorded call are passed over, and so is an event whose "name" is absent or
    // not a string. The result can therefore be shorter than the number of calls since the mark.
    if (r->calls[i].call != "logEvent") continue;
    const AnalyticsValue* name = r->calls[i].arg("name");
    if (const std::string* text = name ? std::get_if<std::string>(name) : nullptr) ids.push_back(*text);
  }
  return ids;
}

}  // namespace

// Returns a scenario only if the whole text is valid; otherwise error names the field and the
// reason. Nothing outside the result is touched, so settings and files change only when prepare
// runs.
std::optional<BoardScenario> BoardScenario::parse(const std::string& text, std::string& error) {
  json_error_t jsonError;
  // Duplicate keys are refused since otherwise the last one would silently win. Jansson also
  // rejects a NUL inside a string here, so reading values as C strings does not cut them short.
  JsonPtr root(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &jsonError), &json_decref);
  if (!root) {
    error = "file: not JSON (line " + std::to_string(jsonError.line) + ": " + jsonError.text + ")";
    return std::nullopt;
  }
  if (!json_is_object(root.get())) {
    error = "file: must be a JSON object";
    return std::nullopt;
  }
  // An unlisted top-level key is an error, so a misspelt optional field such as "step" is reported
  // and not quietly ignored. A new field must be added here as well as to the reading below.
  static const char* known[] = {"level", "seed", "settings", "online", "board", "ice", "roles", "portals", "steps"};
  const char* key;
  json_t* value;
  json_object_foreach(root.get(), key, value) {
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || !std::strcmp(k, key);
    if (!isKnown) {
      error = std::string(key) + ": not a scenario field";
      return std::nullopt;
    }
  }
  BoardScenario scenario;
  Faults faults;
  json_t* o = root.get();
  bool ok = readLevel(json_object_get(o, "level"), scenario, faults);
  if (ok) {
    if (json_t* seed = json_object_get(o, "seed")) {
      if (!json_is_integer(seed) || json_integer_value(seed) < 0) {
        ok = faults.fail("seed", "must be a non-negative integer");
      } else {
        scenario.seed = static_cast<uint64_t>(json_integer_value(seed));
      }
    }
  }
  // Each call runs only if those before it succeeded. The order matters for board and ice, since
  // readIce looks at the cells readBoard has filled. A missing optional field counts as success.
  ok = ok && readSettings(json_object_get(o, "settings"), scenario, faults);
  ok = ok && readOnline(json_object_get(o, "online"), scenario, faults);
  ok = ok && readBoard(json_object_get(o, "board"), scenario, faults);
  ok = ok && readIce(json_object_get(o, "ice"), scenario, faults);
  ok = ok && readRoles(json_object_get(o, "roles"), scenario, faults);
  ok = ok && readPortals(json_object_get(o, "portals"), scenario, faults);
  ok = ok && readSteps(json_object_get(o, "steps"), scenario, faults);
  if (!ok) {
    error = faults.message;
    return std::nullopt;
  }
  return scenario;
}

std::optional<BoardScenario> BoardScenario::parseFile(const std::string& path, std::string& error) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "file: cannot be read";
    return std::nullopt;
  }
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
    // Stops reading soon after the limit, so at most one buffer more than 16 MB is held in memory.
    // The test after the loop then turns the excess into an error.
    if (text.size() > (16u << 20)) break;
  }
  std::fclose(file);
  if (text.size() > (16u << 20)) {
    error = "file: larger than 16 MB";
    return std::nullopt;
  }
  return parse(text, error);
}

// The inverse of parseToken for a live board: type 103 becomes "B4", and colour 3 with power 102
// becomes "3k". A piece or power outside the grammar gives "?", which parse would refuse. Ice is
// not part of the token and is reported separately.
std::string scenarioToken(const GameScene& screen, int x, int y) {
  const int idx = GameScene::cellIndex(x, y);
  const Candy* piece = screen.board[idx];
  // Only an empty cell needs the mask, which tells an existing cell, "_", from a hole, ".". A
  // piece implies that the cell exists.
  if (!piece) return screen.cellMask[idx] > 0 ? "_" : ".";
  const int type = piece->type;
  const int power = piece->power;
  switch (type) {
    case 99: return "X";
    case 100: case 101: case 102: case 103: case 104: return "B" + std::to_string(type - 99);
    case 105: return "Q";
    case 106: return "C";
    case 107: return "CM";
    case 109: return power == 20 ? "Dz" + std::to_string(piece->state) : "D";
    case 110: return "M";
    case 11: return "FA";
    case 12: return "FB";
    default: break;
  }
  if (type < 1 || type > 6) return "?";
  const std::string colour = std::to_string(type);
  switch (power) {
    case 0: return colour;
    case 3: return colour + "s";
    case 4: return colour + "h";
    case 1: return colour + "b";
    case 2: return colour + "c";
    case -1: return colour + "+";
    case 101: return colour + "l";
    case 102: return colour + "k";
    case 103: return colour + "lk";
    case 7: return colour + "t" + std::to_string(piece->countDown);
    default: return "?";
  }
}

GameScene::LevelPreset ScenarioRun::makePreset(const BoardScenario& scenario) {
  GameScene::LevelPreset preset;
  preset.levelItem = scenario.level;
  preset.tileMap = scenarioMap(scenario);
  // The callback is stored in the preset and may be called after the caller's scenario is gone, so
  // it shares ownership of a copy and holds no reference to the argument.
  auto copy = std::make_shared<BoardScenario>(scenario);
  preset.fillBoard = [copy](GameScene& screen) { fillFromScenario(*copy, screen); };
  return preset;
}

// Puts the surroundings in place before the screen exists: stored settings, random seed and online
// parameters. run calls it first because a screen built earlier could already have read the old
// values. The settings are written to the shared store and are not put back afterwards.
void ScenarioRun::prepare(const BoardScenario& scenario) {
  SettingsStore& store = SettingsStore::getInstance();
  for (const auto& [key, value] : scenario.settings) {
    if (const int* i = std::get_if<int>(&value)) {
      store.setIntegerForKey(key, *i);
    } else if (const bool* b = std::get_if<bool>(&value)) {
      store.setBoolForKey(key, *b);
    } else {
      store.setStringForKey(key, std::get<std::string>(value));
    }
  }
  RandomSource::setFixedSeed(scenario.seed);
  if (!scenario.online.empty()) {
    // The online parameters live in their file in the writable path; the scenario's replace them.
    json_t* object = json_object();
    for (const auto& [key, value] : scenario.online) json_object_set_new(object, key.c_str(), json_string(value.c_str()));
    char* text = json_dumps(object, JSON_COMPACT);
    // A failed write is only logged and the run goes on with whatever parameters the reload below
    // finds. An empty "online" skips the write altogether, so a file already there stays in use.
    if (!text || !FileUtils::getInstance().writeStringToFile(text, OnlineParams::filePath())) {
      LOG_ERROR("scenario: the online parameters could not be written");
    }
    std::free(text);
    json_decref(object);
  }
  OnlineParams::reload();
}

// Emits one line for the opening state and one after each step, so three steps give reports 0 to
// 3. A step that cannot be performed ends the run with kCannotRun, but the lines before it have
// already gone to the sink. A timeout does not end the run; it is only marked in the report.
int ScenarioRun::run(const BoardScenario& scenario, const LineSink& sink, std::string& error) {
  prepare(scenario);
  // Set before the preset and the scene are made, so that sounds, messages and events from
  // building the screen count towards report 0.
  markStepStart();
  GameScene::LevelPreset preset = makePreset(scenario);
  if (!preset.tileMap) {
    error = "the scenario's map cannot be built (is share/map/tiles.tsx in the assets?)";
    return kCannotRun;
  }
  const int started = start(GameScene::sceneWithPreset(std::move(preset)), sink, error);
  if (started != kOk) return started;
  for (size_t i = 0; i < scenario.steps.size(); ++i) {
    markStepStart();
    if (!perform(scenario.steps[i], static_cast<int>(i), error)) return kCannotRun;
    const bool rested = settle();
    sink(report(static_cast<int>(i) + 1, !rested));
  }
  return kOk;
}

// Plays a catalogued level up to its opening state and reports just that. Without prepare, the
// settings, seed and online parameters remain as they are.
int ScenarioRun::runLevel(int level, const LineSink& sink, std::string& error) {
  markStepStart();
  return start(GameScene::createScene(level), sink, error);
}

int ScenarioRun::start(RefPtr<Scene> scene, const LineSink& sink, std::string& error) {
  m_scene = scene;
  // The game screen is expected as the first child of the scene. An empty scene or a child of
  // another class gives null, which the next test turns into an error.
  m_screen = m_scene && !m_scene->getChildren().empty() ? dynamic_cast<GameScene*>(m_scene->getChildren()[0].get())
                                                          : nullptr;
  if (!m_screen || !m_screen->levelItem || !m_screen->tileMap) {
    error = "the game screen cannot be built (is GameScene.ccbi in the assets?)";
    return kCannotRun;
  }
  Director& director = Director::getInstance();
  director.runWithScene(m_scene.get());
  // Rest alone is not enough at the start: before the opening has played, the screen could be idle
  // too, so hasShowIn is required as well. Running out of time still returns kOk, with "timeout"
  // set in report 0.
  const bool rested = director.advanceUntil(
      [this] { return m_screen->hasShowIn && Director::getInstance().isAtRest() && !m_screen->poping; },
      kRestLimitSeconds);
  sink(report(0, !rested));
  return kOk;
}

// Remembers how long the three recordings are now; report lists only what was added later. It must
// be called before the action, or the first sounds and events of a step would be lost from its
// line.
void ScenarioRun::markStepStart() {
  m_audioMark = Audio::getInstance().record().size();
  RecordingTransport* r = recorder();
  m_messageMark = r ? r->envelopes().size() : 0;
  RecordingAnalytics* a = analyticsRecorder();
  m_eventMark = a ? a->calls.size() : 0;
}

// Touches are given in world coordinates, while xyToBoxPos gives a place inside bottomLayer.
// Converting through the layer takes its current position and scale into account.
Vec2 ScenarioRun::cellOnScreen(int x, int y) const {
  return m_screen->bottomLayer->convertToWorldSpace(GameScene::xyToBoxPos(x, y));
}

bool ScenarioRun::perform(const BoardScenario::Step& step, int index, std::string& error) {
  using Kind = BoardScenario::Step::Kind;
  const std::string field = "steps[" + std::to_string(index) + "]";
  TouchDispatcher& touches = TouchDispatcher::getInstance();
  Director& director = Director::getInstance();
  constexpr int kFinger = 1;
  switch (step.kind) {
    case Kind::Swap:
      error = field + ".swap: swapping is not yet supported by the game screen";
      return false;
    case Kind::Drag: {
      const Vec2 from = cellOnScreen(step.cells[0], step.cells[1]);
      touches.touchBegan(kFinger, from);
      // A frame passes between the touch events, so that the game can update after each of them as
      // it would with a real finger. Nothing is advanced after the release, because run calls
      // settle next.
      director.advance(Director::kFrameInterval);
      touches.touchMoved(kFinger, from + Vec2(step.dx, step.dy));
      director.advance(Director::kFrameInterval);
      touches.touchEnded(kFinger, from + Vec2(step.dx, step.dy));
      return true;
    }
    case Kind::Tap: {
      const Vec2 at = cellOnScreen(step.cells[0], step.cells[1]);
      touches.touchBegan(kFinger, at);
      director.advance(Director::kFrameInterval);
      touches.touchEnded(kFinger, at);
      return true;
    }
    case Kind::Button: {
      Node* button = m_screen->layerBottom ? m_screen->layerBottom->getChildByTag(step.tag) : nullptr;
      if (!button) {
        error = field + ".button: the booster bar has no button with tag " + std::to_string(step.tag);
        return false;
      }
      // Calls the screen's handler directly instead of sending a touch, so the button's place on
      // the screen plays no part. The tag is looked up among the direct children of layerBottom.
      m_screen->onButtonClicked(button);
      return true;
    }
    case Kind::Wait:
      // Game time is advanced, not real time. run settles afterwards as for the other steps, so
      // the report may describe a moment later than the wait itself.
      director.advance(step.seconds);
      return true;
  }
  return true;
}

// Advances the game until no popup is opening or closing, no candy is moving and the director is
// at rest. False means the time limit came first; the state is then reported as it stands.
bool ScenarioRun::settle() {
  return Director::getInstance().advanceUntil(
      [this] {
        return !m_screen->poping && m_screen->movingCandies.empty() && Director::getInstance().isAtRest();
      },
      kRestLimitSeconds);
}

// Builds one line of JSON from the screen, the player data and the recordings since markStepStart.
// It is not a pure read: popups listed here are remembered in m_seenPopups, so a second call for
// the same step would leave them out.
std::string ScenarioRun::report(int step, bool timeout) {
  const GameScene& s = *m_screen;
  GameData* data = GameData::getInstance();
  json_t* line = json_object();
  json_object_set_new(line, "step", json_integer(step));
  json_object_set_new(line, "board", rows([&](int x, int y) { return scenarioToken(s, x, y); }, " "));
  json_object_set_new(line, "ice", rows([&](int x, int y) {
                        // Undoes the coding of cellMask: 3 gives 2 layers and 2 gives 1, while a
                        // bare cell and a missing one both give 0. The board rows tell those two
                        // apart.
                        const int mask = s.cellMask[GameScene::cellIndex(x, y)];
                        return std::to_string(mask >= 2 ? mask - 1 : 0);
                      }, ""));
  json_object_set_new(line, "score", json_integer(s.score));
  json_object_set_new(line, "leftStep", json_integer(s.leftStep));
  json_object_set_new(line, "lefttime", json_integer(s.lefttime));
  json_object_set_new(line, "leftJelly", json_integer(s.leftJelly));
  json_t* fruit = json_array();
  for (int left : s.leftFruit) json_array_append_new(fruit, json_integer(left));
  json_object_set_new(line, "leftFruit", fruit);
  json_t* targets = json_array();
  for (int left : s.targetLeft) json_array_append_new(targets, json_integer(left));
  json_object_set_new(line, "targetLeft", targets);
  json_object_set_new(line, "removedCount", json_integer(s.removedCount));
  json_object_set_new(line, "stars", json_integer(m_screen->getStars()));
  json_object_set_new(line, "isFinish", json_boolean(s.isFinish));
  json_object_set_new(line, "finished", json_boolean(s.finished));
  // Null while the level is still running, so a reader can tell "not decided" from a loss. The
  // goal is judged only once finished is set.
  json_object_set_new(line, "won", s.finished ? json_boolean(goalMet(s)) : json_null());
  json_object_set_new(line, "life", json_integer(data->getLifeCount()));
  json_object_set_new(line, "coins", json_integer(data->getCoinsCount()));

  std::vector<std::string> sounds, music;
  const std::vector<AudioEvent>& record = Audio::getInstance().record();
  // The mark is capped at the present size, so a recording that has become shorter since then
  // gives an empty list instead of an index past the end.
  for (size_t i = std::min(m_audioMark, record.size()); i < record.size(); ++i) {
    if (record[i].kind == AudioEventKind::PlayEffect) sounds.push_back(record[i].file);
    if (record[i].kind == AudioEventKind::PlayMusic) music.push_back(record[i].file);
  }
  json_object_set_new(line, "sounds", stringArray(sounds));
  json_object_set_new(line, "music", stringArray(music));
  std::vector<std::string> messages;
  if (RecordingTransport* r = recorder()) {
    const std::vector<std::string> names = r->names();
    for (size_t i = std::min(m_messageMark, names.size()); i < names.size(); ++i) messages.push_back(names[i]);
  }
  json_object_set_new(line, "messages", stringArray(messages));
  json_object_set_new(line, "events", stringArray(eventIds(m_eventMark)));

  std::vector<std::string> popups;
  // Popups may hang on the scene or on the game screen, so the direct children of both are
  // searched. Local z-order at or above kPopupDepth is what counts as a popup here.
  for (Node* parent : {static_cast<Node*>(m_scene.get()), static_cast<Node*>(m_screen.get())}) {
    for (const RefPtr<Node>& child : parent->getChildren()) {
      if (child->getLocalZOrder() < GameScene::kPopupDepth) continue;
      bool seen = false;
      // A popup is listed in the first report that finds it and left out while it stays open. The
      // comparison is by object, so a second popup of the same class is listed again.
      for (const WeakPtr<Node>& old : m_seenPopups) seen = seen || old.get() == child.get();
      if (seen) continue;
      m_seenPopups.emplace_back(child.get());
      popups.push_back(className(child.get()));
    }
  }
  json_object_set_new(line, "popups", stringArray(popups));
  json_object_set_new(line, "timeout", json_boolean(timeout));
  // Compact output with escaped control characters holds no line break, so a report fits on one
  // line. The text comes from malloc and is freed after copying; releasing line also releases the
  // arrays handed to it.
  char* text = json_dumps(line, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_ENSURE_ASCII);
  std::string result = text ? text : "{}";
  std::free(text);
  json_decref(line);
  return result;
}
