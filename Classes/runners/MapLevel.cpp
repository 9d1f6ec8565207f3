// MapLevel: reading a designer's map file and the record it is played with.
#include "runners/MapLevel.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/Log.h"
#include "engine/TMXTiledMap.h"
#include "progress/GameData.h"

namespace {

// Turns command-line text and a map file into the preset a GameScene is built from. parseOption
// checks each value and stores it in LevelFields; makeRecord lays those fields over a catalogue
// record or a new one; loadMap reads the file and checks its shape; load joins the two. Failures
// come back as a null, empty or negative result with the reason in the caller's error string.
constexpr int kBoardTiles = GameScene::kBoardSize;
constexpr long kMostScore = 100000000;

struct GoalName {
  const char* name;
  int passType;
};
constexpr GoalName kGoalNames[] = {
    {"score", LevelItem::kPassScore}, {"ice", LevelItem::kPassIce},         {"fruit", LevelItem::kPassFruit},
    {"time", LevelItem::kPassTime},   {"collect", LevelItem::kPassCollect},
};

// The view is copied because strtol needs a terminated string. The whole text must be used up, so
// "12x" fails at the x. A number too large for long is clamped by strtol to a value beyond the
// callers' limits and so is refused. `out` changes only on success.
bool parseNumber(std::string_view text, long low, long high, int& out) {
  const std::string copy(text);
  char* end = nullptr;
  const long value = std::strtol(copy.c_str(), &end, 10);
  if (copy.empty() || *end || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// Exactly `N` numbers separated by commas, each within [low, high].
template <size_t N>
bool parseList(std::string_view text, long low, long high, std::array<int, N>& out) {
  // Each pass but the last cuts at the next comma; the last takes all that remains. With N = 2,
  // "3,2" gives 3 and 2, while "3,2,1" fails because "2,1" is no number. A failure can leave `out`
  // partly filled, so callers pass a local array and store it only on success.
  for (size_t k = 0; k < N; ++k) {
    const size_t comma = k + 1 < N ? text.find(',') : text.size();
    if (comma == std::string_view::npos || !parseNumber(text.substr(0, comma), low, high, out[k])) return false;
    text.remove_prefix(k + 1 < N ? comma + 1 : comma);
  }
  return true;
}

// Takes the exact lower-case name first, then a plain number within the pass types' range.
bool parseGoal(std::string_view text, int& out) {
  for (const GoalName& goal : kGoalNames) {
    if (text == goal.name) return out = goal.passType, true;
  }
  return parseNumber(text, LevelItem::kPassScore, LevelItem::kPassCollect, out);
}

// "CODE:N,CODE:N": up to four collect targets.
bool parseCollect(std::string_view text, std::vector<std::pair<int, int>>& out) {
  out.clear();
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const size_t colon = item.find(':');
    int code = 0, amount = 0;
    // The size is tested before the target is added, so a fifth one fails the whole list. Without
    // a comma, substr takes the rest of the text as the last item.
    if (colon == std::string_view::npos || !parseNumber(item.substr(0, colon), 1, 1000, code) ||
        !parseNumber(item.substr(colon + 1), 1, 100000, amount) || out.size() == LevelItem::kMaxCollectTargets) {
      return false;
    }
    out.emplace_back(code, amount);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return !out.empty();
}

// Only fields that were given are written; the others keep what the record already holds.
void layFields(const LevelFields& fields, LevelItem& item) {
  if (fields.moves) item[LevelItem::kMoves] = *fields.moves;
  if (fields.goal) item[LevelItem::kPassType] = *fields.goal;
  if (fields.colours) item[LevelItem::kCandyNum] = *fields.colours;
  if (fields.stars) {
    // Relies on the three star fields having consecutive indices, as the collect codes and amounts
    // below do.
    for (int k = 0; k < 3; ++k) item[LevelItem::kOneStar + k] = (*fields.stars)[k];
  }
  if (fields.fruit) {
    item[LevelItem::kFruitA] = (*fields.fruit)[0];
    item[LevelItem::kFruitB] = (*fields.fruit)[1];
  }
  if (fields.collect) {
    // All the slots are written, not just the given ones. One target laid over a record with three
    // would otherwise leave the old second and third in place.
    for (int k = 0; k < LevelItem::kMaxCollectTargets; ++k) {
      const bool given = static_cast<size_t>(k) < fields.collect->size();
      item[LevelItem::kCollectCode1 + k] = given ? (*fields.collect)[k].first : 0;
      item[LevelItem::kCollectAmount1 + k] = given ? (*fields.collect)[k].second : 0;
    }
    item[LevelItem::kCollectCount] = static_cast<int>(fields.collect->size());
  }
}

}  // namespace

// Stores a field only once its value has passed, so a bad option leaves the earlier setting alone.
// The 2 returned on success covers the option and its value, and the caller moves on by that much.
int LevelFields::parseOption(int argc, char** argv, int i, std::string& error) {
  const std::string_view arg = argv[i];
  const bool known = arg == "--moves" || arg == "--goal" || arg == "--colours" || arg == "--stars" ||
                     arg == "--fruit" || arg == "--collect";
  if (!known) return 0;
  if (i + 1 >= argc) {
    error = std::string(arg) + " needs a value";
    return -1;
  }
  const std::string_view value = argv[i + 1];
  bool ok = false;
  if (arg == "--moves") {
    int n = 0;
    if ((ok = parseNumber(value, 1, 10000, n))) moves = n;
    else error = "--moves needs a count from 1 to 10000";
  } else if (arg == "--goal") {
    int n = 0;
    if ((ok = parseGoal(value, n))) goal = n;
    else error = "--goal needs score, ice, fruit, time or collect";
  } else if (arg == "--colours") {
    int n = 0;
    if ((ok = parseNumber(value, 3, 6, n))) colours = n;
    else error = "--colours needs a count from 3 to 6";
  } else if (arg == "--stars") {
    std::array<int, 3> s{};
    // Equal neighbours pass, but 3000,2000,9000 is refused although each number is within range.
    ok = parseList(value, 0, kMostScore, s) && s[0] <= s[1] && s[1] <= s[2];
    if (ok) stars = s;
    else error = "--stars needs three rising scores, as 3000,6000,9000";
  } else if (arg == "--fruit") {
    std::array<int, 2> f{};
    if ((ok = parseList(value, 0, 1000, f))) fruit = f;
    else error = "--fruit needs two counts, as 3,2";
  } else {
    std::vector<std::pair<int, int>> targets;
    if ((ok = parseCollect(value, targets))) collect = std::move(targets);
    else error = "--collect needs one to four CODE:AMOUNT targets, as 3:20,101:5";
  }
  return ok ? 2 : -1;
}

const char* LevelFields::usage() {
  return "  --moves N           the level's moves (or seconds' worth of play on a time level)\n"
         "  --goal G            score, ice, fruit, time or collect\n"
         "  --stars A,B,C       the one, two and three star scores\n"
         "  --colours N         how many colours fall (3 to 6)\n"
         "  --fruit A,B         fruit of each kind to bring down\n"
         "  --collect C:N,...   pieces to collect: piece code and amount, up to four\n";
}

std::shared_ptr<LevelItem> MapLevel::makeRecord(int stage, const LevelFields& fields, std::string& error) {
  GameData* data = GameData::getInstance();
  auto item = std::make_shared<LevelItem>();
  // The stored record is copied into a new LevelItem, so the fields are laid over the copy and not
  // over the catalogue's own entry.
  if (const LevelItem* stored = data->getLevelItem(stage)) {
    *item = *stored;
  } else {
    // With no stored record to fall back on, these three have no source but the command line.
    if (!fields.moves || !fields.colours || !fields.stars) {
      error = "level " + std::to_string(stage) + " is not in the catalogue: give --moves, --colours and --stars";
      return nullptr;
    }
    (*item)[LevelItem::kPassType] = LevelItem::kPassScore;
  }
  (*item)[LevelItem::kStageId] = stage;
  // Laid last, so a given goal replaces both the catalogue's goal and the default score goal.
  layFields(fields, *item);
  return item;
}

engine::RefPtr<engine::TMXTiledMap> MapLevel::loadMap(const std::string& path, std::string& error) {
  std::error_code ec;
  // A path from the command line names a file on disk, never one in the asset search paths.
  const std::string file = std::filesystem::absolute(path, ec).lexically_normal().string();
  // Catches a path that could not be made absolute as well as a missing file or a directory.
  if (ec || !std::filesystem::is_regular_file(file, ec)) {
    error = path + ": no such map file";
    return nullptr;
  }
  engine::RefPtr<engine::TMXTiledMap> map;
  {
    // The capture must be alive both while the map is read and while firstError is asked for; the
    // block ends it before the layout checks.
    engine::LogErrorCapture capture;
    map = engine::TMXTiledMap::create(file);
    if (!map) {
      error = capture.firstError().empty() ? path + ": the map cannot be read" : capture.firstError();
      return nullptr;
    }
  }
  const engine::TMXMap& data = *map->getMap();
  // The checks form one chain, so the first that fails sets the message and control falls through
  // to the null return. The layers are looked up only once the size is right.
  if (data.orientation() != "orthogonal") {
    error = path + ": the map is " + data.orientation() + "; a level map is orthogonal";
  } else if (data.width() != kBoardTiles || data.height() != kBoardTiles) {
    error = path + ": the map is " + std::to_string(data.width()) + " x " + std::to_string(data.height()) +
            " tiles; a level map is 9 x 9";
  } else if (!map->getLayer("title") || !map->getLayer("start")) {
    error = path + ": the map needs a \"title\" and a \"start\" layer";
  } else {
    return map;
  }
  return nullptr;
}

// The record comes first, so a stage that lacks its fields is reported before the map file is
// touched. `error` is not cleared on success.
std::optional<GameScene::LevelPreset> MapLevel::load(const MapLevelSource& source, std::string& error) {
  GameScene::LevelPreset preset;
  preset.levelItem = makeRecord(source.stage, source.fields, error);
  if (!preset.levelItem) return std::nullopt;
  preset.tileMap = loadMap(source.mapPath, error);
  if (!preset.tileMap) return std::nullopt;
  return preset;
}
