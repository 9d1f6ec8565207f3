// LayoutClassesText: labels and 9-slice pictures in layout documents.
#include <jansson.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/LayoutReader.h"
#include "engine/Scale9Sprite.h"

namespace engine {
namespace {

// Teaches the layout reader to build labels and 9-slice sprites. Each maker reads what it needs
// straight from the JSON object p, through helpers that fall back to a default when a value is
// absent or of the wrong type, and returns a node already set up, or null. The appliers here
// change nothing: they only answer whether a key is one the maker has used. A key that a maker
// starts to read must therefore also be added to its consumed list, or the applier returns false
// for it.
std::string str(json_t* p, const char* key, const char* fallback = "") {
  json_t* v = json_object_get(p, key);
  return json_is_string(v) ? json_string_value(v) : fallback;
}

// Integers and reals both count as numbers; a string such as "12" gets the fallback.
float number(json_t* p, const char* key, float fallback) {
  json_t* v = json_object_get(p, key);
  return json_is_number(v) ? static_cast<float>(json_number_value(v)) : fallback;
}

// Anything but an array of exactly two gives the default size. An element that is not a number
// reads as 0, so ["a", 5] becomes 0 by 5.
Size sizeOf(json_t* p, const char* key) {
  json_t* v = json_object_get(p, key);
  if (!json_is_array(v) || json_array_size(v) != 2) return {};
  return {static_cast<float>(json_number_value(json_array_get(v, 0))),
          static_cast<float>(json_number_value(json_array_get(v, 1)))};
}

// A missing or unknown word means left; the match is case-sensitive.
TextHAlignment hAlignOf(json_t* p) {
  const std::string a = str(p, "hAlign", "left");
  return a == "center" ? TextHAlignment::Center : a == "right" ? TextHAlignment::Right : TextHAlignment::Left;
}

// A missing or unknown word means top.
TextVAlignment vAlignOf(json_t* p) {
  const std::string a = str(p, "vAlign", "top");
  return a == "center" ? TextVAlignment::Center : a == "bottom" ? TextVAlignment::Bottom : TextVAlignment::Top;
}

// Keys a maker already consumed: the applier accepts them silently.
bool consumed(const char* key, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (!std::strcmp(k, key)) return true;
  return false;
}

RefPtr<Node> makeLabel(json_t* p, LayoutReader&) {
  const std::string font = str(p, "font", "Arial");
  // The ending decides: "Arial.ttf" is a font file, "Arial" a system font. The length test needs a
  // name before the extension, and the match is case-sensitive, so "A.TTF" counts as a system
  // name.
  const bool isFile = font.size() > 4 && (font.ends_with(".ttf") || font.ends_with(".ttc") || font.ends_with(".otf"));
  const auto create = isFile ? &Label::createWithTTF : &Label::createWithSystemFont;
  RefPtr<Label> label = create(str(p, "text"), font, number(p, "fontSize", 12), sizeOf(p, "dimensions"),
                               hAlignOf(p), vAlignOf(p));
  json_t* color = json_object_get(p, "fontColor");
  // The label is null when its font cannot be opened. A colour without exactly three entries is
  // ignored and the label keeps its default.
  if (label && json_is_array(color) && json_array_size(color) == 3) {
    // Channels must be JSON integers; json_integer_value returns 0 for a real such as 127.5.
    auto c = [&](size_t i) { return static_cast<uint8_t>(json_integer_value(json_array_get(color, i))); };
    label->setTextColor({c(0), c(1), c(2)});
  }
  return label;
}

RefPtr<Node> makeScale9(json_t* p, LayoutReader&) {
  // The sheet goes in first, so that the frame named below can come from it.
  if (const std::string sheet = str(p, "sheet"); !sheet.empty())
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
  json_t* insets = json_object_get(p, "capInsets");
  // Without exactly four insets, the overloads that take no caps are used.
  const bool hasInsets = json_is_array(insets) && json_array_size(insets) == 4;
  CapInsets caps;
  if (hasInsets) {
    auto at = [&](size_t i) { return static_cast<float>(json_number_value(json_array_get(insets, i))); };
    caps = {at(0), at(1), at(2), at(3)};
  }
  RefPtr<Scale9Sprite> sprite;
  // A frame wins over an image when the document gives both.
  if (const std::string frame = str(p, "frame"); !frame.empty())
    sprite = hasInsets ? Scale9Sprite::createWithSpriteFrameName(frame, caps) : Scale9Sprite::createWithSpriteFrameName(frame);
  else
    sprite = hasInsets ? Scale9Sprite::create(str(p, "image"), caps) : Scale9Sprite::create(str(p, "image"));
  return sprite;
}

struct Registrar {
  Registrar() {
    LayoutReader::registerEngineClass(
        "Label", {makeLabel,
                  [](Node*, const char* key, json_t*, LayoutReader&) {
                    return consumed(key, {"text", "font", "fontSize", "dimensions", "hAlign", "vAlign", "fontColor"});
                  },
                  ""});
    LayoutReader::registerEngineClass(
        "LabelBMFont",
        {[](json_t* p, LayoutReader&) -> RefPtr<Node> {
           return LabelBMFont::create(str(p, "text"), str(p, "fntFile"), hAlignOf(p));
         },
         [](Node*, const char* key, json_t*, LayoutReader&) { return consumed(key, {"text", "fntFile", "hAlign"}); },
         ""});
    LayoutReader::registerEngineClass(
        "LabelAtlas",
        {[](json_t* p, LayoutReader&) -> RefPtr<Node> {
           const Size cell = sizeOf(p, "cellSize");
           // Only the first byte counts, so "A1" starts the map at 'A'. A missing or empty value
           // starts it at '0'.
           const std::string first = str(p, "startChar", "0");
           return LabelAtlas::create(str(p, "text"), str(p, "image"), cell.width, cell.height,
                                     first.empty() ? U'0' : static_cast<char32_t>(first[0]));
         },
         [](Node*, const char* key, json_t*, LayoutReader&) {
           return consumed(key, {"text", "image", "cellSize", "startChar"});
         },
         ""});
    LayoutReader::registerEngineClass(
        "Scale9Sprite",
        {makeScale9,
         [](Node*, const char* key, json_t*, LayoutReader&) {
           return consumed(key, {"image", "frame", "sheet", "capInsets"});
         },
         ""});
  }
};

}  // namespace

// The static local registers the classes on the first call; later calls do nothing.
void registerLayoutTextClasses() { static Registrar registrar; }

}  // namespace engine
