// LevelCatalog: tinyxml2 walk over the record elements, with per-record validation.
#include "progress/LevelCatalog.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "progress/GameData.h"

namespace {

// The nine child elements every record carries.
constexpr const char* kStageId = "stageid";
constexpr const char* kMove = "move";
constexpr const char* kOneStar = "onestar";
constexpr const char* kTwoStar = "twostar";
constexpr const char* kThreeStar = "threestar";
constexpr const char* kPassType = "passtype";
constexpr const char* kFruit = "fruit";
constexpr const char* kCandy = "candy";
constexpr const char* kCandyNum = "candynum";

// Names a skipped record by its position, line and (when it has one) its stage number.
void reportSkipped(const std::string& source, int ordinal, const tinyxml2::XMLElement& record, const std::string& why) {
  const tinyxml2::XMLElement* stage = record.FirstChildElement(kStageId);
  // An absent or empty stage element is shown as "?", because a null pointer must not reach the %s
  // in the message.
  const char* stageText = stage && stage->GetText() ? stage->GetText() : "?";
  LOG_ERROR("%s: record %d (stageid %s, line %d) skipped: %s", source.c_str(), ordinal, stageText,
            record.GetLineNum(), why.c_str());
}

// Text of the first child element named `name`; nullopt when there is no such element.
std::optional<std::string> childText(const tinyxml2::XMLElement& record, const char* name) {
  const tinyxml2::XMLElement* child = record.FirstChildElement(name);
  if (!child) return std::nullopt;
  // GetText gives null for an element without text, such as <fruit/>. That becomes an empty
  // string, so nullopt means only that the element is absent.
  const char* text = child->GetText();
  return std::string(text ? text : "");
}

// Fills `item` from one record element; false (and the reason) when the record is malformed.
bool fillRecord(const tinyxml2::XMLElement& record, LevelItem& item, std::string& why) {
  // The order matters: the first six texts go to data[0] to data[5] as they stand, and the last
  // three are picked below by their positions 6, 7 and 8.
  const char* names[] = {kStageId, kMove, kOneStar, kTwoStar, kThreeStar, kPassType, kFruit, kCandy, kCandyNum};
  std::string texts[9];
  for (int i = 0; i < 9; ++i) {
    std::optional<std::string> text = childText(record, names[i]);
    if (!text) {
      why = std::string("missing <") + names[i] + ">";
      return false;
    }
    texts[i] = std::move(*text);
  }
  // Only the presence of these elements is required. Empty or non-numeric text becomes 0 and the
  // record is still accepted.
  for (int i = 0; i < 6; ++i) item.data[i] = LevelCatalog::toInt(texts[i].c_str());

  const std::vector<std::string> fruit = LevelCatalog::splitList(texts[6]);
  // Numbers after the second are ignored.
  if (fruit.size() < 2) {
    why = "<fruit> needs two numbers, has \"" + texts[6] + "\"";
    return false;
  }
  item.data[LevelItem::kFruitA] = LevelCatalog::toInt(fruit[0].c_str());
  item.data[LevelItem::kFruitB] = LevelCatalog::toInt(fruit[1].c_str());

  const std::vector<std::string> candy = LevelCatalog::splitList(texts[7]);
  if (candy.empty()) {
    why = "<candy> is empty";
    return false;
  }
  const int32_t targets = LevelCatalog::toInt(candy[0].c_str());
  // Checked before targets is used in arithmetic or as a loop bound: it keeps 1 + 2 * targets from
  // overflowing and the loop within the collect slots.
  if (targets < 0 || targets > LevelItem::kMaxCollectTargets) {
    why = "<candy> names " + std::to_string(targets) + " targets (0 to 4 allowed)";
    return false;
  }
  // The count is followed by a code and an amount for each target, so 2 targets need at least 5
  // entries. Extra entries are ignored.
  if (candy.size() < static_cast<size_t>(1 + 2 * targets)) {
    why = "<candy> names " + std::to_string(targets) + " targets but holds " + std::to_string(candy.size() - 1) +
          " numbers after the count";
    return false;
  }
  item.data[LevelItem::kCollectCount] = targets;
  // For "2,5,10,7,20" the first pass stores code 5 with amount 10 and the second code 7 with
  // amount 20.
  for (int k = 0; k < targets; ++k) {
    item.data[LevelItem::kCollectCode1 + k] = LevelCatalog::toInt(candy[2 * k + 1].c_str());
    item.data[LevelItem::kCollectAmount1 + k] = LevelCatalog::toInt(candy[2 * k + 2].c_str());
  }
  item.data[LevelItem::kCandyNum] = LevelCatalog::toInt(texts[8].c_str());
  return true;
}

}  // namespace

int32_t LevelCatalog::toInt(const char* text) {
  if (!text) return 0;
  errno = 0;
  // Reading stops at the first character that does not fit, so "12abc" gives 12 and "abc" gives 0.
  // strtoll itself stops at the 64-bit limits, so even longer numbers end up at the 32-bit limits
  // below.
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Empty items between commas are kept, but a trailing comma adds none: "1,,2" gives three items,
// the middle one empty, while "1,2," gives two.
std::vector<std::string> LevelCatalog::splitList(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      if (start < text.size()) items.push_back(text.substr(start));
      break;
    }
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

int LevelCatalog::parse(const std::string& xml, std::vector<LevelItem*>& out, const std::string& sourceName) {
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    LOG_ERROR("%s: not readable as XML (%s, line %d)", sourceName.c_str(), doc.ErrorName(), doc.ErrorLineNum());
    // -1 means the document as a whole was unusable. A readable one whose records were all skipped
    // returns 0.
    return -1;
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  if (!root) {
    LOG_ERROR("%s: no root element", sourceName.c_str());
    return -1;
  }
  int appended = 0;
  int ordinal = 0;
  // Each element directly under the root is taken as a record, whatever its name. The ordinal
  // starts at 0 and also advances past skipped records, so it matches the position in the file.
  for (const tinyxml2::XMLElement* record = root->FirstChildElement(); record;
       record = record->NextSiblingElement(), ++ordinal) {
    // Until release the pointer owns the item, so a skipped and perhaps half-filled record is
    // freed by the continue. Afterwards the list's holder must delete it.
    auto item = std::make_unique<LevelItem>();
    std::string why;
    if (!fillRecord(*record, *item, why)) {
      reportSkipped(sourceName, ordinal, *record, why);
      continue;
    }
    out.push_back(item.release());
    ++appended;
  }
  return appended;
}

// Appends to out without clearing it, and leaves it untouched on failure.
int LevelCatalog::load(const std::string& fileName, std::vector<LevelItem*>& out) {
  std::string xml;
  if (!engine::FileUtils::getInstance().getContents(fileName, xml)) {
    LOG_ERROR("%s: the stage catalogue cannot be read; no levels loaded", fileName.c_str());
    return -1;
  }
  return parse(xml, out, fileName);
}

// Goes through GameData's list, so repeated calls share one read of the file. The result is 0 when
// that read failed.
size_t LevelCatalog::loadOnce() { return GameData::getInstance()->levels().size(); }
