// LayoutClassesUI: menus, menu image items, control buttons and particle effects in layout documents.
#include <jansson.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/ControlButton.h"
#include "engine/LayoutReader.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteFrame.h"

namespace engine {
namespace {

// Teaches the layout reader to build menus, menu image items, control buttons and particle
// effects. A maker creates the node from the JSON object p; the menu item and button makers first
// load a named sprite sheet, then set pictures and bind a selector through the reader. Appliers
// handle what can be set on a finished node, such as enabled or autoRemove, and otherwise only
// confirm keys the maker has used. Button properties that differ by state all pass through
// forEachState, so they share the same two spellings.
std::string str(json_t* p, const char* key, const char* fallback = "") {
  json_t* v = json_object_get(p, key);
  return json_is_string(v) ? json_string_value(v) : fallback;
}

bool consumed(const char* key, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (!std::strcmp(k, key)) return true;
  return false;
}

// Must run before frames are looked up by name, since it fills the cache they come from. A
// missing, empty or non-string sheet is skipped.
void loadSheet(json_t* p) {
  if (const std::string sheet = str(p, "sheet"); !sheet.empty())
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
}

// Writes to out only on success; on false the caller leaves the button's colour alone.
bool colorOf(json_t* v, Color3B& out) {
  if (!json_is_array(v) || json_array_size(v) != 3) return false;
  auto c = [&](size_t i) { return static_cast<uint8_t>(json_integer_value(json_array_get(v, i))); };
  out = {c(0), c(1), c(2)};
  return true;
}

struct StateName {
  const char* key;
  ControlState state;
};
// States are applied in this order, whatever the order in the document, and keys not listed here
// are ignored.
constexpr StateName kStates[] = {{"normal", ControlState::Normal},
                                 {"highlighted", ControlState::Highlighted},
                                 {"disabled", ControlState::Disabled},
                                 {"selected", ControlState::Selected}};

// Calls `each(state, value)` for a per-state object, or once for Normal with a plain value.
template <typename Each>
void forEachState(json_t* v, Each each) {
  // An object with a "frame" key is itself one value. {"frame": "a.png"} goes to Normal as a
  // whole, while {"normal": "a.png", "disabled": "b.png"} makes two calls. A missing property
  // makes none.
  if (!json_is_object(v) || json_object_get(v, "frame")) {
    if (v) each(ControlState::Normal, v);
    return;
  }
  for (const StateName& s : kStates)
    if (json_t* value = json_object_get(v, s.key)) each(s.state, value);
}

// --- MenuItemImage -------------------------------------------------------------------------

RefPtr<Node> makeMenuItemImage(json_t* p, LayoutReader& reader) {
  loadSheet(p);
  const std::string normal = str(p, "normal"), selected = str(p, "selected"), disabled = str(p, "disabled");
  // With "frames" set to true the three names are sprite frames; otherwise they are image files.
  RefPtr<MenuItemImage> item = json_is_true(json_object_get(p, "frames"))
                                   ? MenuItemImage::createWithSpriteFrameNames(normal, selected, disabled)
                                   : MenuItemImage::create(normal, selected, disabled);
  if (!item) {
    LOG_ERROR("layout '%s': menu item picture '%s' is missing", reader.currentFile().c_str(), normal.c_str());
    return nullptr;
  }
  const std::string selector = str(p, "selector");
  // The selector is looked up on "root" unless the document names another target.
  if (!selector.empty()) item->setCallback(reader.resolveMenuSelector(selector, str(p, "selectorTarget", "root")));
  return item;
}

bool applyMenuItemImage(Node* node, const char* key, json_t* v, LayoutReader&) {
  if (!std::strcmp(key, "enabled")) {
    // Only a JSON false disables the item; any other value, even 0 or null, enables it.
    if (auto* item = dynamic_cast<MenuItem*>(node)) item->setEnabled(!json_is_false(v));
    // The key counts as handled even if the node is not a menu item.
    return true;
  }
  return consumed(key, {"normal", "selected", "disabled", "frames", "sheet", "selector", "selectorTarget"});
}

// --- ControlButton ------------------------------------------------------------------------

RefPtr<Node> makeControlButton(json_t* p, LayoutReader& reader) {
  loadSheet(p);
  json_t* fontSize = json_object_get(p, "titleFontSize");
  // Starts without a title; the titles are set state by state below, after the font and its size
  // are fixed here.
  RefPtr<ControlButton> button =
      ControlButton::create("", str(p, "titleFont", ControlButton::kDefaultFontName),
                            json_is_number(fontSize) ? static_cast<float>(json_number_value(fontSize))
                                                     : ControlButton::kDefaultFontSize);
  if (!button) return nullptr;

  // "title": "OK" sets the Normal title alone; an object sets one per state. Values that are not
  // strings are skipped.
  forEachState(json_object_get(p, "title"), [&](ControlState state, json_t* value) {
    if (json_is_string(value)) button->setTitleForState(json_string_value(value), state);
  });
  forEachState(json_object_get(p, "titleColor"), [&](ControlState state, json_t* value) {
    Color3B color;
    if (colorOf(value, color)) button->setTitleColorForState(color, state);
  });
  forEachState(json_object_get(p, "background"), [&](ControlState state, json_t* value) {
    std::string name;
    // A background may be a plain frame name or an object holding it under "frame", both for the
    // whole property and for a single state.
    if (json_is_string(value)) name = json_string_value(value);
    else if (json_is_object(value)) name = str(value, "frame");
    // An empty name is logged without a lookup. A bad background does not stop the button: the
    // other states and properties are still applied.
    if (name.empty() || !button->setBackgroundSpriteFrameNameForState(name, state))
      LOG_ERROR("layout '%s': button background '%s' is missing", reader.currentFile().c_str(), name.c_str());
  });
  // Used only as an array of exactly two; otherwise no preferred size is set.
  if (json_t* size = json_object_get(p, "preferredSize"); json_is_array(size) && json_array_size(size) == 2) {
    button->setPreferredSize({static_cast<float>(json_number_value(json_array_get(size, 0))),
                              static_cast<float>(json_number_value(json_array_get(size, 1)))});
  }
  if (json_is_true(json_object_get(p, "zoomOnTouchDown"))) button->setZoomOnTouchDown(true);
  const std::string selector = str(p, "selector");
  if (!selector.empty()) {
    // An unresolved selector gives an empty handler, which is not added, so the button is still
    // made but does nothing on release.
    if (ControlHandler handler = reader.resolveControlSelector(selector, str(p, "selectorTarget", "root")))
      button->addHandler(ControlEvent::TouchUpInside, std::move(handler));
  }
  return button;
}

bool applyControlButton(Node* node, const char* key, json_t* v, LayoutReader&) {
  if (!std::strcmp(key, "enabled")) {
    // Only a JSON false disables the control, as with menu items.
    if (auto* control = dynamic_cast<Control*>(node)) control->setEnabled(!json_is_false(v));
    return true;
  }
  return consumed(key, {"title", "titleFont", "titleFontSize", "titleColor", "background", "preferredSize",
                        "sheet", "selector", "selectorTarget", "zoomOnTouchDown"});
}

struct Registrar {
  Registrar() {
    LayoutReader::registerEngineClass(
        "Menu", {[](json_t* p, LayoutReader&) -> RefPtr<Node> { return Menu::create(); },
                 [](Node* node, const char* key, json_t* v, LayoutReader&) {
                   // strcmp returns nonzero for different strings, so every key except "enabled"
                   // is refused here.
                   if (std::strcmp(key, "enabled")) return false;
                   if (auto* menu = dynamic_cast<Menu*>(node)) menu->setEnabled(!json_is_false(v));
                   return true;
                 },
                 ""});
    LayoutReader::registerEngineClass("MenuItemImage", {makeMenuItemImage, applyMenuItemImage, ""});
    LayoutReader::registerEngineClass("ControlButton", {makeControlButton, applyControlButton, ""});
    LayoutReader::registerEngineClass(
        "ParticleSystem", {[](json_t* p, LayoutReader&) -> RefPtr<Node> { return ParticleSystem::create(str(p, "file")); },
                           [](Node* node, const char* key, json_t* v, LayoutReader&) {
                             if (!std::strcmp(key, "autoRemove")) {
                               // Only a JSON true turns removal on; any other value turns it off.
                               if (auto* particles = dynamic_cast<ParticleSystem*>(node))
                                 particles->setAutoRemoveOnFinish(json_is_true(v));
                               return true;
                             }
                             return consumed(key, {"file"});
                           },
                           ""});
  }
};

}  // namespace

// This Registrar is in an unnamed namespace, so it is a separate type from the one
// registerLayoutTextClasses uses. The static local runs it once, on the first call.
void registerLayoutUIClasses() { static Registrar registrar; }

}  // namespace engine
