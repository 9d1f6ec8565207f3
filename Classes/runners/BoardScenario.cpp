// BoardScenario: reading a scenario file (JSON) with every field checked, and the board token grammar.
#include "runners/BoardScenario.h"

#include <jansson.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "engine/JsonPtr.h"
#include "progress/LevelCatalog.h"

using namespace engine;

namespace {

using engine::JsonPtr;

// Turns a JSON scenario into a BoardScenario, or into one error line naming the field at fault,
// and writes a live screen's cells back in the same token grammar. The readers run in a fixed
// order, fill one scenario object and share one Faults; the first failure ends the chain. The
// board has to be read before the ice, because ice is checked against the cells the board declared
// to exist. The token tables serve both directions, so a change to them alters parsing, the
// written tokens and the board hash together.
constexpr int kSize = GameScene::kBoardSize;
// The limit is also spelled out in the error text of readStep, so the two change together.
constexpr double kMaxWaitSeconds = 3600;

// Collects the first fault with the field it concerns.
struct Faults {
  std::string message;
  // The result is false in every case, so a reader can record a fault and leave in one statement;
  // a message already held is kept.
  bool fail(const std::string& field, const std::string& why) {
    if (message.empty()) message = field + ": " + why;
    return false;
  }
};

// An integer field: a JSON integer, or a decimal text as the stage file writes it.
bool readStageInt(json_t* value, const std::string& field, int32_t& out, Faults& faults) {
  // A missing key arrives as null, which jansson's type tests answer with false, so it falls
  // through to the last return and is told as missing.
  if (json_is_integer(value)) {
    const json_int_t v = json_integer_value(value);
    if (v < INT32_MIN || v > INT32_MAX) return faults.fail(field, "out of the 32-bit range");
    out = static_cast<int32_t>(v);
    return true;
  }
  if (json_is_string(value)) {
    // Text follows the catalogue's lenient rules: "12abc" gives 12, "abc" gives 0 and a value
    // beyond 32 bits is saturated, whereas a JSON integer beyond 32 bits is a fault.
    out = LevelCatalog::toInt(json_string_value(value));
    return true;
  }
  return faults.fail(field, value ? "must be an integer or a decimal text" : "missing");
}

// A list field ("fruit", "candy"): a comma-separated text, or a single number.
bool readStageList(json_t* value, const std::string& field, std::vector<std::string>& out, Faults& faults) {
  if (json_is_string(value)) {
    out = LevelCatalog::splitList(json_string_value(value));
    return true;
  }
  if (json_is_integer(value)) {
    // A number becomes a list of one item, so a plain 0 is enough for "candy" in a level without
    // collect targets, while "fruit" given as one number fails its check for two items.
    out = {std::to_string(json_integer_value(value))};
    return true;
  }
  return faults.fail(field, value ? "must be a comma-separated text" : "missing");
}

// Fills a fresh record and hands it to the scenario only once every check has passed, so a failed
// read leaves out.level as it was.
bool readLevel(json_t* level, BoardScenario& out, Faults& faults) {
  if (!json_is_object(level)) return faults.fail("level", level ? "must be an object" : "missing");
  auto item = std::make_shared<LevelItem>();
  struct Plain {
    const char* key;
    int index;
  };
  // Pairs each plain key with its position in the record. All of them are required; pass type,
  // candy number and moves get range checks after the loop, the stage id and star thresholds do
  // not.
  const Plain plain[] = {{"stageid", LevelItem::kStageId},   {"move", LevelItem::kMoves},
                         {"onestar", LevelItem::kOneStar},   {"twostar", LevelItem::kTwoStar},
                         {"threestar", LevelItem::kThreeStar}, {"passtype", LevelItem::kPassType},
                         {"candynum", LevelItem::kCandyNum}};
  for (const Plain& p : plain) {
    if (!readStageInt(json_object_get(level, p.key), std::string("level.") + p.key, item->data[p.index], faults))
      return false;
  }
  if (item->getPassType() < 1 || item->getPassType() > 5) return faults.fail("level.passtype", "must be 1..5");
  if (item->getCandyNum() < 1 || item->getCandyNum() > 6) return faults.fail("level.candynum", "must be 1..6");
  if (item->getMoves() < 0) return faults.fail("level.move", "must not be negative");

  std::vector<std::string> fruit;
  if (!readStageList(json_object_get(level, "fruit"), "level.fruit", fruit, faults)) return false;
  // Only the first two items are used; further ones are ignored.
  if (fruit.size() < 2) return faults.fail("level.fruit", "needs two numbers (fruit A, fruit B)");
  item->data[LevelItem::kFruitA] = LevelCatalog::toInt(fruit[0].c_str());
  item->data[LevelItem::kFruitB] = LevelCatalog::toInt(fruit[1].c_str());

  std::vector<std::string> candy;
  if (!readStageList(json_object_get(level, "candy"), "level.candy", candy, faults)) return false;
  if (candy.empty()) return faults.fail("level.candy", "needs the number of collect targets");
  const int targets = LevelCatalog::toInt(candy[0].c_str());
  // Checked before the size test below, where a negative count would turn into a huge unsigned
  // number and a large one would write past the four target slots.
  if (targets < 0 || targets > LevelItem::kMaxCollectTargets) return faults.fail("level.candy", "0..4 targets");
  if (candy.size() < static_cast<size_t>(1 + 2 * targets))
    return faults.fail("level.candy", "needs a code and a count for each target");
  item->data[LevelItem::kCollectCount] = targets;
  // After the count, the list holds code and amount in turns: "2,5,10,7,20" gives codes 5 and 7
  // with amounts 10 and 20. Slots past the count keep the zeros of a new record.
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
    // The file lists the top row first while y grows upward, so item 0 goes to y = 8 and item 8 to
    // y = 0. The callback records its own fault, so a plain false is enough here.
    if (!row(kSize - 1 - i, json_string_value(text), rowField)) return false;
  }
  return true;
}

// Accepts bare digits only, without sign or blank. The limit of six digits keeps atoi far from
// overflow, 999999 being the largest value, and `out` is untouched on failure.
bool parseNumber(const std::string& digits, int& out) {
  if (digits.empty() || digits.size() > 6) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  out = std::atoi(digits.c_str());
  return true;
}

// The tokens of the pieces that are not colours, read and written the same way: a type is written
// as its token whatever its power (the sleeping dog aside).
struct ObstacleToken {
  const char* token;
  int type, power;
};
// Tokens are compared whole, so "C" and "CM" cannot be mistaken for each other whatever their
// order in the table.
constexpr ObstacleToken kObstacleTokens[] = {
    {"X", PieceType::kOneHitBlocker, Power::kPlain},
    {"B1", PieceType::kBlockerOneLayer, Power::kObstacle},
    {"B2", PieceType::kBlockerTwoLayers, Power::kObstacle},
    {"B3", PieceType::kBlockerThreeLayers, Power::kObstacle},
    {"B4", PieceType::kBlockerFourLayers, Power::kObstacle},
    {"B5", PieceType::kBlockerFiveLayers, Power::kObstacle},
    {"Q", PieceType::kMysteryBox, Power::kObstacle},
    {"C", PieceType::kChocolate, Power::kObstacle},
    {"CM", PieceType::kChocolateMachine, Power::kObstacle},
    {"D", PieceType::kDog, Power::kObstacle},
    {"M", PieceType::kMachine, Power::kObstacle},
    {"FA", PieceType::kFruitA, Power::kObstacle},
    {"FB", PieceType::kFruitB, Power::kObstacle},
};
// The sleeping dog: "Dz" and its turns left.
constexpr const char* kSleepingDogToken = "Dz";

// The suffix a colour's power adds to its digit; the time bomb's "t" carries its count.
struct PowerSuffix {
  const char* text;
  int power;
};
// A suffix must match in full, so "lk" is not taken for "l". The table is searched before the time
// bomb is tried, so an entry beginning with "t" would hide a bomb's count.
constexpr PowerSuffix kPowerSuffixes[] = {
    {"", Power::kPlain},       {"s", Power::kColumnStripe},   {"h", Power::kRowStripe},
    {"b", Power::kBomb},       {"c", Power::kColourBomb},     {"+", Power::kBonusTime},
    {"l", Power::kLockFirstKind}, {"k", Power::kLockSecondKind}, {"lk", Power::kBothLocks},
};
constexpr char kTimeBombSuffix = 't';

// One board token into a cell; false for a token outside the grammar.
bool parseToken(const std::string& token, BoardScenario::Cell& cell) {
  // "." is a hole and "_" an existing empty cell; both leave type and power at the defaults of the
  // cell.
  cell.exists = token != ".";
  if (token == "." || token == "_") return true;
  for (const ObstacleToken& o : kObstacleTokens) {
    if (token == o.token) {
      cell.type = o.type;
      cell.power = o.power;
      return true;
    }
  }
  // Reached only after the whole-token table, where "D" alone is the waking dog. "Dz3" gives state
  // 3, and "Dz" without digits is refused by parseNumber.
  if (token.rfind(kSleepingDogToken, 0) == 0) {
    cell.type = PieceType::kDog;
    cell.power = Power::kSleepingDog;
    return parseNumber(token.substr(2), cell.state);
  }
  if (!PieceCodes::isColour(token[0] - '0')) return false;
  // The first character alone names the colour, and its digit value is the piece type.
  cell.type = token[0] - '0';
  const std::string suffix = token.substr(1);
  for (const PowerSuffix& s : kPowerSuffixes) {
    if (suffix == s.text) {
      cell.power = s.power;
      return true;
    }
  }
  // An empty suffix has already matched the plain entry, so there is a character to look at. With
  // "t12" countDown becomes 12, while a bare "t" is refused for want of digits.
  if (suffix[0] == kTimeBombSuffix) {
    cell.power = Power::kTimeBomb;
    return parseNumber(suffix.substr(1), cell.countDown);
  }
  return false;
}

bool readBoard(json_t* value, BoardScenario& out, Faults& faults) {
  // Together with the level this is a required part; the other fields may be left out.
  if (!value) return faults.fail("board", "missing");
  return readRows(value, "board", faults, [&](int y, const std::string& text, const std::string& field) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    // Splitting on each single space, unlike reading with >>, turns a doubled space into an empty
    // token, which then fails either the count of 9 or the test for empty tokens.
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

bool readIce(json_t* value, BoardScenario& out, Faults& faults) {
  // Without this field the cells keep their default ice, and a scenario needs no rows of zeros.
  if (!value) return true;
  return readRows(value, "ice", faults, [&](int y, const std::string& text, const std::string& field) {
    if (text.size() != kSize) return faults.fail(field, "must hold 9 digits");
    for (int x = 0; x < kSize; ++x) {
      BoardScenario::Cell& cell = out.cells[GameScene::cellIndex(x, y)];
      if (text[x] < '0' || text[x] > '2') return faults.fail(field, "digits are 0, 1 or 2");
      cell.ice = text[x] - '0';
      // Relies on readBoard having set `exists` for this cell.
      if (cell.ice && !cell.exists)
        return faults.fail(field, "column " + std::to_string(x) + " has ice on a cell that does not exist");
    }
    return true;
  });
}

bool readRoles(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
  return readRows(value, "roles", faults, [&](int y, const std::string& text, const std::string& field) {
    if (text.size() != kSize) return faults.fail(field, "must hold 9 characters");
    for (int x = 0; x < kSize; ++x) {
      // Only the character is checked, not the cell under it, so a role may also stand on a cell
      // that does not exist.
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

bool readCellNumber(json_t* value, const std::string& field, int low, int high, int& out, Faults& faults) {
  // Both bounds are inclusive and are compared in jansson's wide integer type before the cast, so
  // a huge number is refused instead of being cut down to a small one.
  if (!json_is_integer(value) || json_integer_value(value) < low || json_integer_value(value) > high)
    return faults.fail(field, "must be an integer " + std::to_string(low) + ".." + std::to_string(high));
  out = static_cast<int>(json_integer_value(value));
  return true;
}

bool readPortals(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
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
    // A pair is added only when its four numbers have all passed 0..8. Whether the two ends differ
    // or exist on the board is not looked at here.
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
    // The JSON type decides what is stored: true goes in as a boolean, 1 as an int and "1" as a
    // string. Reals, null and nested values are refused, and key names are not compared with any
    // list.
    if (json_is_boolean(v)) {
      out.settings.emplace_back(key, json_is_true(v));
    } else if (json_is_integer(v)) {
      if (json_integer_value(v) < INT32_MIN || json_integer_value(v) > INT32_MAX)
        return faults.fail(field, "out of the 32-bit range");
      out.settings.emplace_back(key, static_cast<int>(json_integer_value(v)));
    } else if (json_is_string(v)) {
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

// `count` cell numbers 0..8 of a swap or a tap into out.cells.
bool readCellList(json_t* list, const std::string& field, size_t count, BoardScenario::Step& out, Faults& faults) {
  // The length must match exactly. A swap fills all four numbers as x1, y1, x2, y2; a tap fills
  // only the first two.
  if (!json_is_array(list) || json_array_size(list) != count)
    return faults.fail(field, "must be an array of " + std::to_string(count) + " numbers");
  for (size_t i = 0; i < count; ++i) {
    if (!readCellNumber(json_array_get(list, i), field, 0, 8, out.cells[i], faults)) return false;
  }
  return true;
}

// A drag's [x, y, dx, dy]: the cell it starts on and how far it goes in screen points.
bool readDrag(json_t* v, const std::string& field, BoardScenario::Step& out, Faults& faults) {
  if (!json_is_array(v) || json_array_size(v) != 4) return faults.fail(field, "must be [x, y, dx, dy]");
  for (int i = 0; i < 2; ++i) {
    if (!readCellNumber(json_array_get(v, i), field, 0, 8, out.cells[i], faults)) return false;
  }
  json_t* dx = json_array_get(v, 2);
  json_t* dy = json_array_get(v, 3);
  // The limit applies to the size in either direction, so -1000 and 1000 pass and 1000.5 does not.
  // It is tested on the double, before the value is narrowed to float.
  if (!json_is_number(dx) || !json_is_number(dy) || std::fabs(json_number_value(dx)) > 1000 ||
      std::fabs(json_number_value(dy)) > 1000)
    return faults.fail(field, "dx and dy must be numbers of screen points within 1000");
  out.dx = static_cast<float>(json_number_value(dx));
  out.dy = static_cast<float>(json_number_value(dy));
  return true;
}

bool readStep(json_t* step, const std::string& field, BoardScenario::Step& out, Faults& faults) {
  // With exactly one key allowed, the order of the lookups below decides nothing, and a single
  // unknown key reaches the last return.
  if (!json_is_object(step) || json_object_size(step) != 1)
    return faults.fail(field, "must be an object with one of swap, drag, tap, button, wait");
  using Kind = BoardScenario::Step::Kind;
  if (json_t* v = json_object_get(step, "swap")) {
    out.kind = Kind::Swap;
    return readCellList(v, field + ".swap", 4, out, faults);
  }
  if (json_t* v = json_object_get(step, "tap")) {
    out.kind = Kind::Tap;
    return readCellList(v, field + ".tap", 2, out, faults);
  }
  if (json_t* v = json_object_get(step, "drag")) {
    out.kind = Kind::Drag;
    return readDrag(v, field + ".drag", out, faults);
  }
  if (json_t* v = json_object_get(step, "button")) {
    out.kind = Kind::Button;
    // A button tag may be any 32-bit integer, so the cell reader is used with the full range as
    // its bounds.
    return readCellNumber(v, field + ".button", INT32_MIN, INT32_MAX, out.tag, faults);
  }
  if (json_t* v = json_object_get(step, "wait")) {
    out.kind = Kind::Wait;
    // Written as a negated >= so that a value that does not compare, such as NaN, would be refused
    // as well; 0 and 3600 both pass.
    if (!json_is_number(v) || !(json_number_value(v) >= 0) || json_number_value(v) > kMaxWaitSeconds)
      return faults.fail(field + ".wait", "must be a number of seconds, 0..3600");
    out.seconds = json_number_value(v);
    return true;
  }
  return faults.fail(field, "must be an object with one of swap, drag, tap, button, wait");
}

bool readSeed(json_t* value, BoardScenario& out, Faults& faults) {
  // A scenario without a seed keeps the default of the field. A given one is read as a signed JSON
  // integer, so the upper half of the unsigned range cannot be written in a file.
  if (!value) return true;
  if (!json_is_integer(value) || json_integer_value(value) < 0)
    return faults.fail("seed", "must be a non-negative integer");
  out.seed = static_cast<uint64_t>(json_integer_value(value));
  return true;
}

// The first key of the file that is no scenario field, or null.
const char* unknownField(json_t* root) {
  // Without this check a misspelt optional field would be ignored in silence: "Ice" is a fault,
  // not a board without ice. A new top-level field has to be added here as well as to the chain in
  // parse.
  static const char* known[] = {"level", "seed", "settings", "online", "board", "ice", "roles", "portals", "steps"};
  const char* key;
  json_t* value;
  json_object_foreach(root, key, value) {
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || !std::strcmp(k, key);
    if (!isKnown) return key;
  }
  return nullptr;
}

bool readSteps(json_t* value, BoardScenario& out, Faults& faults) {
  if (!value) return true;
  if (!json_is_array(value)) return faults.fail("steps", "must be an array");
  for (size_t i = 0; i < json_array_size(value); ++i) {
    BoardScenario::Step step;
    // Steps are numbered from 0 in messages, so "steps[2]" is the third. One bad step fails the
    // whole scenario.
    if (!readStep(json_array_get(value, i), "steps[" + std::to_string(i) + "]", step, faults)) return false;
    out.steps.push_back(step);
  }
  return true;
}

}  // namespace

// On failure the result is empty and `error` holds one line; on success `error` is left as the
// caller passed it.
std::optional<BoardScenario> BoardScenario::parse(const std::string& text, std::string& error) {
  json_error_t jsonError;
  // A key given twice counts as a JSON error here; by default jansson would let the later value
  // replace the earlier one unnoticed.
  JsonPtr root(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &jsonError));
  if (!root) {
    error = "file: not JSON (line " + std::to_string(jsonError.line) + ": " + jsonError.text + ")";
    return std::nullopt;
  }
  // At the top level jansson by default accepts only an array or an object, so this is where an
  // array is turned away.
  if (!json_is_object(root.get())) {
    error = "file: must be a JSON object";
    return std::nullopt;
  }
  if (const char* unknown = unknownField(root.get())) {
    error = std::string(unknown) + ": not a scenario field";
    return std::nullopt;
  }
  BoardScenario scenario;
  Faults faults;
  json_t* o = root.get();
  bool ok = readLevel(json_object_get(o, "level"), scenario, faults);
  // Once `ok` is false the && keeps the remaining readers from running, and the half-filled
  // scenario is dropped.
  ok = ok && readSeed(json_object_get(o, "seed"), scenario, faults);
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
    // Stops a huge file from being read whole. The text may pass 16 MB by at most one buffer, and
    // the same test after the close turns that into the error; exactly 16 MB is accepted.
    if (text.size() > (16u << 20)) break;
  }
  std::fclose(file);
  if (text.size() > (16u << 20)) {
    error = "file: larger than 16 MB";
    return std::nullopt;
  }
  return parse(text, error);
}

std::string scenarioToken(const GameScene& screen, int x, int y) {
  const int idx = GameScene::cellIndex(x, y);
  const Candy* piece = screen.cells.board[idx];
  // With no piece in the cell, the mask alone tells an empty cell from a hole.
  if (!piece) return screen.cells.cellMask[idx] > CellMask::kHole ? "_" : ".";
  const int type = piece->type;
  const int power = piece->power;
  // Has to come before the table, whose "D" entry matches any dog by type and would lose the
  // sleeping state and its number.
  if (type == PieceType::kDog && power == Power::kSleepingDog) {
    return kSleepingDogToken + std::to_string(piece->state);
  }
  for (const ObstacleToken& o : kObstacleTokens) {
    if (type == o.type) return o.token;
  }
  if (!PieceCodes::isColour(type)) return "?";
  const std::string colour = std::to_string(type);
  // Handled apart from the suffix table because the token carries a count: colour 3 with countDown
  // 12 gives "3t12".
  if (power == Power::kTimeBomb) return colour + kTimeBombSuffix + std::to_string(piece->countDown);
  for (const PowerSuffix& s : kPowerSuffixes) {
    if (power == s.power) return colour + s.text;
  }
  // Stands for a colour with a power the grammar cannot express, as the "?" above does for an
  // unlisted type.
  return "?";
}

// Folds the pieces, the score and the moves left into one number for comparing screens. Ice, roles
// and portals do not enter it, so boards that differ only there give the same value.
uint64_t boardHash(const GameScene& screen) {
  uint64_t hash = 1469598103934665603ULL;
  auto mix = [&hash](const std::string& text) {
    // Each byte is mixed in before the multiplication, so the order of the bytes counts; unsigned
    // overflow wraps by definition.
    for (unsigned char ch : text) hash = (hash ^ ch) * 1099511628211ULL;
  };
  for (int x = 0; x < GameScene::kBoardSize; ++x) {
    // The comma closes each token, so "C" followed by "M" does not read like "CM". The cells go
    // column by column, from the bottom up, and another order would give other values.
    for (int y = 0; y < GameScene::kBoardSize; ++y) mix(scenarioToken(screen, x, y) + ",");
  }
  mix(std::to_string(screen.goals.score) + "/" + std::to_string(screen.goals.leftStep));
  return hash;
}

