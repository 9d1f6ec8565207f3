// LayoutReader: JSON layout documents into node trees (format in docs/layout-format.md).
#include "engine/LayoutReader.h"

#include <jansson.h>

#include <algorithm>
#include <cstring>

#include "engine/Actions.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/JsonPtr.h"
#include "engine/Preload.h"

namespace engine {

// Turns a JSON layout into a live node tree, together with the keyframe sequences that animate it.
// A document is parsed, or taken from a per-file cache, then readDocument resets the reader,
// records the sequences and lets readNode recurse from the root. Class-specific work goes through
// a registry of makers and appliers, and custom classes go through the library's factories. Load
// listeners and the auto-play sequence run after the whole tree stands. The same cached documents
// also yield the list of assets a layout names, without building a node.
void registerLayoutEngineClasses();

namespace {

// The next value, this tag plus one, is taken too: it marks the timer on the root node that ends a
// sequence.
constexpr int kAnimationActionTag = 0x4c41;  // marks actions the animation manager runs

// A static inside the function is built on first use, so classes can be registered at any point of
// start-up, whatever the order of static initialisers.
std::map<std::string, LayoutReader::ClassInfo>& classRegistry() {
  static std::map<std::string, LayoutReader::ClassInfo> classes;
  return classes;
}

// The registry with the engine's own classes in it.
std::map<std::string, LayoutReader::ClassInfo>& engineClasses() {
  // Runs on every lookup, so a lookup never depends on someone having registered the engine's
  // classes first.
  registerLayoutEngineClasses();
  return classRegistry();
}

// Accepts one number for both values or an array of exactly two: 2 gives (2, 2) and [3, 4] gives
// (3, 4). On false, a and b are left untouched, so callers may keep their defaults in them.
bool readPair(json_t* value, float& a, float& b) {
  if (json_is_number(value)) {
    a = b = static_cast<float>(json_number_value(value));
    return true;
  }
  if (!json_is_array(value) || json_array_size(value) != 2) return false;
  json_t* x = json_array_get(value, 0);
  json_t* y = json_array_get(value, 1);
  if (!json_is_number(x) || !json_is_number(y)) return false;
  a = static_cast<float>(json_number_value(x));
  b = static_cast<float>(json_number_value(y));
  return true;
}

// Null covers a missing key, a value that is not a string, and an object that is null or not an
// object. The text belongs to the JSON value, so it is valid only while the document lives.
const char* stringOf(json_t* object, const char* key) {
  json_t* v = json_object_get(object, key);
  return json_is_string(v) ? json_string_value(v) : nullptr;
}

// Converts an offset from the named corner to bottom-left coordinates. In a 480x320 parent, (10,
// 20) from topRight becomes (470, 300), (10, -20) from center becomes (250, 140), and percent (50,
// 50) becomes (240, 160). An unknown type is logged and treated as bottomLeft.
Vec2 placeInParent(Vec2 p, const char* type, Size parent) {
  if (!type || !std::strcmp(type, "bottomLeft")) return p;
  if (!std::strcmp(type, "topLeft")) return {p.x, parent.height - p.y};
  if (!std::strcmp(type, "topRight")) return {parent.width - p.x, parent.height - p.y};
  if (!std::strcmp(type, "bottomRight")) return {parent.width - p.x, p.y};
  if (!std::strcmp(type, "center")) return {parent.width / 2 + p.x, parent.height / 2 + p.y};
  if (!std::strcmp(type, "percent")) return {parent.width * p.x / 100, parent.height * p.y / 100};
  LOG_WARN("layout: unknown positionType '%s'", type);
  return p;
}

// In a 480x320 parent, percent (50, 25) becomes 240x80 and inset (20, 40) becomes 460x280. The
// inset is the total taken off each axis, not the margin on each side.
Size sizeInParent(Size s, const char* type, Size parent) {
  if (!type || !std::strcmp(type, "points")) return s;
  if (!std::strcmp(type, "percent")) return {parent.width * s.width / 100, parent.height * s.height / 100};
  if (!std::strcmp(type, "inset")) return {parent.width - s.width, parent.height - s.height};
  LOG_WARN("layout: unknown sizeType '%s'", type);
  return s;
}

// Keys handled by the common pass; class appliers never see them.
bool isCommonKey(const char* key) {
  // This list must match the keys applyCommon reads. A key missing here would also go to the class
  // appliers and be warned about if none takes it; a key listed here but not read there would be
  // dropped without a word.
  static const char* const keys[] = {"position", "positionType", "anchor", "size", "sizeType", "scale",
                                     "rotation", "visible", "tag", "z", "color", "opacity", "ignoreAnchor"};
  for (const char* k : keys)
    if (!std::strcmp(k, key)) return true;
  return false;
}

}  // namespace

// --- library ---

RefPtr<LayoutLoaderLibrary> LayoutLoaderLibrary::newDefaultLibrary() {
  return RefPtr<LayoutLoaderLibrary>(new LayoutLoaderLibrary());
}

// A second registration under the same name replaces the first.
void LayoutLoaderLibrary::registerLoader(const std::string& className, Factory factory) {
  m_custom[className] = std::move(factory);
}

// The pointer leads into the map itself: it stays good while that entry is not erased, and later
// registrations do not move it.
const LayoutLoaderLibrary::Factory* LayoutLoaderLibrary::findLoader(const std::string& className) const {
  auto it = m_custom.find(className);
  return it == m_custom.end() ? nullptr : &it->second;
}

void LayoutReader::registerEngineClass(const std::string& name, ClassInfo info) {
  // Uses classRegistry() and not engineClasses(), so adding a class does not itself set off the
  // registration of the engine's classes.
  classRegistry()[name] = std::move(info);
}

// --- reader ---

RefPtr<LayoutReader> LayoutReader::create(LayoutLoaderLibrary* library, Node* owner) {
  // The reader always ends up with a library, so makeCustomNode can use m_library without a null
  // check.
  RefPtr<LayoutReader> reader(new LayoutReader());
  reader->m_library = library ? RefPtr<LayoutLoaderLibrary>(library) : LayoutLoaderLibrary::newDefaultLibrary();
  reader->m_owner = owner;
  return reader;
}

// Reads a file with a library that knows just one custom class. Any other customClass in the
// document finds no loader, and its node is left out. The animations pointer is filled even when
// the read fails, so callers must check the returned root first.
RefPtr<Node> LayoutReader::readRoot(const std::string& className, LayoutLoaderLibrary::Factory factory,
                                   const std::string& fileName, RefPtr<LayoutAnimationManager>* animations) {
  RefPtr<LayoutLoaderLibrary> library = LayoutLoaderLibrary::newDefaultLibrary();
  library->registerLoader(className, std::move(factory));
  RefPtr<LayoutReader> reader = create(library.get());
  RefPtr<Node> root = reader->readNodeGraphFromFile(fileName);
  if (animations) *animations = reader->m_animations;
  return root;
}

void LayoutReader::logWrongRoot(const std::string& className, const std::string& fileName) {
  LOG_ERROR("layout '%s': the root is not a %s", fileName.c_str(), className.c_str());
}

namespace {

// A screen or popup is built many times a session (every game builds its popups): each file's
// JSON is parsed once, and again only when its text changes.
struct ParsedLayout {
  std::string text;
  JsonPtr doc;                  // the cache lets its documents go when the process ends
  bool namesContained = false;  // every node's file names lie inside the asset folders
};

// Keyed by the file name exactly as given, so two spellings of one path hold two entries.
std::map<std::string, ParsedLayout>& parsedLayouts() {
  static std::map<std::string, ParsedLayout> parsed;
  return parsed;
}

}  // namespace

// The file's text is read on every call and compared with the cached text; only the parse and the
// name check are saved. Returns null if the file cannot be read or its JSON is bad.
JsonPtr LayoutReader::parsedDocument(const std::string& fileName) {
  std::string text;
  if (!FileUtils::getInstance().getContents(fileName, text)) {
    LOG_ERROR("layout '%s': file not found", fileName.c_str());
    return nullptr;
  }
  ParsedLayout& known = parsedLayouts()[fileName];
  // When new text fails to parse, the entry keeps its old document and old text. The caller still
  // gets null, and the next call tries the parse again because the texts still differ.
  if (!known.doc || known.text != text) {
    JsonPtr doc(parseDocument(text, fileName));
    if (!doc) return nullptr;
    json_t* root = json_object_get(doc.get(), "root");
    // Must come before doc is moved into the cache, since root is borrowed from it. A false result
    // does not reject the document: readNode then checks node by node and leaves out only the
    // offending ones.
    known.namesContained = json_is_object(root) && treeNamesStayInAssets(root, fileName);
    known.doc = std::move(doc);
    known.text = std::move(text);
  }
  // Held by the caller, whatever a nested read does to the cache.
  return JsonPtr(json_incref(known.doc.get()));
}

// The pointers are compared so that the answer holds for this very document and not for one that
// has since replaced it in the cache.
bool LayoutReader::namesCheckedAtParse(const std::string& fileName, json_t* doc) {
  const auto known = parsedLayouts().find(fileName);
  return known != parsedLayouts().end() && known->second.doc.get() == doc && known->second.namesContained;
}

RefPtr<Node> LayoutReader::readNodeGraphFromFile(const std::string& fileName) {
  const JsonPtr doc = parsedDocument(fileName);
  if (!doc) return nullptr;
  // A popup built again checks no file name again: the document was checked whole when parsed.
  const bool checkedBefore = m_namesChecked;
  // The flag is set for this document alone and put back afterwards, so a later read through the
  // same reader does not inherit an answer that belongs to another document.
  m_namesChecked = namesCheckedAtParse(fileName, doc.get());
  RefPtr<Node> root = readDocument(doc.get(), fileName);
  m_namesChecked = checkedBefore;
  return root;
}

// Nothing is cached here: the text is parsed on each call and the document is released on return.
RefPtr<Node> LayoutReader::readNodeGraphFromString(const std::string& json, const std::string& nameForErrors) {
  const JsonPtr doc(parseDocument(json, nameForErrors));
  if (!doc) return nullptr;
  return readDocument(doc.get(), nameForErrors);
}

// The result is a new reference that the caller must release; both callers put it straight into a
// JsonPtr. Null means the text was not valid JSON, which has been logged with its line.
json_t* LayoutReader::parseDocument(const std::string& json, const std::string& nameForErrors) {
  json_error_t error;
  json_t* doc = json_loadb(json.data(), json.size(), 0, &error);
  if (!doc) LOG_ERROR("layout '%s': bad JSON at line %d: %s", nameForErrors.c_str(), error.line, error.text);
  return doc;
}

RefPtr<Node> LayoutReader::readDocument(json_t* doc, const std::string& nameForErrors) {
  // A reader can be used again, so everything left by the previous document is dropped here. The
  // library and the owner stay, as they belong to the reader.
  m_file = nameForErrors;
  m_root = nullptr;
  m_built.clear();
  m_animations = RefPtr<LayoutAnimationManager>(new LayoutAnimationManager());
  RefPtr<Node> root;
  const char* format = stringOf(doc, "format");
  json_t* version = json_object_get(doc, "version");
  json_t* rootObject = json_object_get(doc, "root");
  // json_integer_value gives 0 for anything but a JSON integer, so a missing version, "1" in
  // quotes and 1.0 are all refused. A document whose top level is an array fails here as well,
  // because stringOf finds no format in it.
  if (!format || std::strcmp(format, "lumora-layout") != 0 || json_integer_value(version) != 1) {
    LOG_ERROR("layout '%s': not a lumora-layout version 1 document", m_file.c_str());
  } else if (!json_is_object(rootObject)) {
    LOG_ERROR("layout '%s': no root node", m_file.c_str());
  } else {
    // Sequences must be known before any node is read, because readAnimations looks them up by
    // name and rejects unknown ones. A missing "sequences" makes the loop run zero times; a
    // sequence without a name is dropped, and one without a duration gets 0.
    json_t* sequences = json_object_get(doc, "sequences");
    size_t i;
    json_t* s;
    json_array_foreach(sequences, i, s) {
      LayoutAnimationManager::SequenceInfo info;
      const char* name = stringOf(s, "name");
      if (!name) continue;
      info.name = name;
      info.duration = json_number_value(json_object_get(s, "duration"));
      info.autoPlay = json_is_true(json_object_get(s, "autoPlay"));
      if (const char* next = stringOf(s, "next")) info.next = next;
      m_animations->addSequence(std::move(info));
    }
    // The root has no parent, so its percentages, insets and corners are measured against the
    // visible size of the screen.
    root = readNode(rootObject, nullptr, Director::getInstance().getVisibleSize());
  }
  if (!root) return nullptr;
  // The order matters: the manager needs its root before it can run anything, and the listeners
  // finish their set-up before the auto-play sequence starts to change the nodes.
  m_animations->setRootNode(root.get());
  notifyLoaded(root.get());
  const std::string autoPlay = m_animations->autoPlaySequenceName();
  if (!autoPlay.empty()) m_animations->runAnimationsForSequenceNamed(autoPlay);
  return root;
}

namespace {

// The properties that name files: pictures, sheets, fonts and effects (a per-state object holds one
// name per state). Frame names pass the same check; none is ever a path out of the assets.
constexpr const char* kFileKeys[] = {"image", "sheet", "file", "fntFile", "font", "titleFont",
                                     "normal", "selected", "disabled", "background"};

}  // namespace

// Every file a node's properties name must lie inside the asset folders; a node that names one
// outside is not built (logged).
bool LayoutReader::namesStayInAssets(json_t* properties, const std::string& file) {
  for (const char* key : kFileKeys) {
    json_t* value = json_object_get(properties, key);
    const char* inner;
    json_t* named;
    if (json_is_string(value) && !FileUtils::isContainedName(json_string_value(value), file, key)) return false;
    // Iterating over null runs the loop zero times, so a plain string or a missing key passes
    // straight through.
    json_object_foreach(json_is_object(value) ? value : nullptr, inner, named) {
      if (json_is_string(named) && !FileUtils::isContainedName(json_string_value(named), file, key)) return false;
    }
  }
  return true;
}

// Walks the nodes as readNode reaches them: the object, then its "children".
bool LayoutReader::treeNamesStayInAssets(json_t* object, const std::string& file) {
  if (!namesStayInAssets(json_object_get(object, "properties"), file)) return false;
  size_t i;
  json_t* child;
  json_array_foreach(json_object_get(object, "children"), i, child) {
    if (json_is_object(child) && !treeNamesStayInAssets(child, file)) return false;
  }
  return true;
}

namespace {

// Drops missing values, values of another type and empty strings, so callers can pass a lookup's
// result unchecked.
void addString(std::vector<std::string>& to, json_t* value) {
  if (json_is_string(value) && *json_string_value(value)) to.emplace_back(json_string_value(value));
}

float numberOr(json_t* properties, const char* key, float fallback) {
  json_t* v = json_object_get(properties, key);
  return json_is_number(v) ? static_cast<float>(json_number_value(v)) : fallback;
}

// What one node's properties name, read as the node's class reads them when it is built.
void addNamedAssets(json_t* object, AssetList& assets) {
  const char* className = stringOf(object, "class");
  json_t* p = json_object_get(object, "properties");
  if (!className || !json_is_object(p)) return;
  const std::string cls = className;
  addString(assets.spriteSheets, json_object_get(p, "sheet"));
  if (cls == "Sprite" || cls == "Scale9Sprite" || cls == "LabelAtlas") {
    // With a "frame" the picture comes out of a sheet, so "image" is not listed as a file of its
    // own.
    if (!json_object_get(p, "frame")) addString(assets.pictures, json_object_get(p, "image"));
  } else if (cls == "LabelBMFont") {
    addString(assets.bitmapFonts, json_object_get(p, "fntFile"));
  } else if (cls == "Label") {
    const AssetList::TrueTypeFont font{stringOf(p, "font") ? stringOf(p, "font") : "Arial", numberOr(p, "fontSize", 12)};
    assets.trueTypeFonts.push_back(font);
    json_t* dimensions = json_object_get(p, "dimensions");
    // Only a pair counts as dimensions: [200, 50] records the text with width 200, while anything
    // else records it with width 0.
    const bool sized = json_is_array(dimensions) && json_array_size(dimensions) == 2;
    const float width = sized ? static_cast<float>(json_number_value(json_array_get(dimensions, 0))) : 0;
    if (const char* text = stringOf(p, "text"); text && *text) assets.texts.push_back({font, width, text});
  } else if (cls == "ParticleSystem") {
    addString(assets.particleFiles, json_object_get(p, "file"));
  } else if (cls == "MenuItemImage") {
    // With "frames" true the three names are frames of a sheet rather than picture files, so none
    // is listed.
    if (!json_is_true(json_object_get(p, "frames")))
      for (const char* key : {"normal", "selected", "disabled"}) addString(assets.pictures, json_object_get(p, key));
  } else if (cls == "ControlButton") {
    const char* fontName = stringOf(p, "titleFont");
    const AssetList::TrueTypeFont font{fontName ? fontName : ControlButton::kDefaultFontName,
                                       numberOr(p, "titleFontSize", ControlButton::kDefaultFontSize)};
    assets.trueTypeFonts.push_back(font);
    // A title for every state, or one per state.
    json_t* title = json_object_get(p, "title");
    if (json_is_string(title) && *json_string_value(title)) assets.texts.push_back({font, 0, json_string_value(title)});
    const char* state;
    json_t* named;
    json_object_foreach(json_is_object(title) ? title : nullptr, state, named) {
      if (json_is_string(named) && *json_string_value(named)) assets.texts.push_back({font, 0, json_string_value(named)});
    }
    // A background is a frame of a loaded sheet or a picture: one for every state, or one per state.
    json_t* background = json_object_get(p, "background");
    // Takes either form of one background: "a.png" is listed as it is, and {"frame": "b"} is
    // listed as "b".
    const auto addBackground = [&assets](json_t* v) {
      addString(assets.pictures, json_is_object(v) ? json_object_get(v, "frame") : v);
    };
    // An object that has a "frame" key is one background for every state; without it, each member
    // is a state. So {"normal": "a.png", "selected": {"frame": "b"}} lists both "a.png" and "b".
    if (json_is_object(background) && !json_object_get(background, "frame")) {
      const char* state;
      json_t* named;
      json_object_foreach(background, state, named) addBackground(named);
    } else {
      addBackground(background);
    }
  }
}

// Lists a parent before its children. Repeated names are kept, so an asset used by two nodes
// appears twice.
void addNamedAssetsOfTree(json_t* object, AssetList& assets) {
  addNamedAssets(object, assets);
  size_t i;
  json_t* child;
  json_array_foreach(json_object_get(object, "children"), i, child) {
    if (json_is_object(child)) addNamedAssetsOfTree(child, assets);
  }
}

}  // namespace

// Goes through the same cache as the reader, so a layout built after this call is not parsed again
// unless its text has changed. A file that is missing or cannot be parsed gives an empty list.
AssetList assetsNamedByLayout(const std::string& fileName) {
  AssetList assets;
  const JsonPtr doc = LayoutReader::parsedDocument(fileName);
  if (json_t* root = doc ? json_object_get(doc.get(), "root") : nullptr; json_is_object(root))
    addNamedAssetsOfTree(root, assets);
  return assets;
}

// Builds one node and everything below it. A node that cannot be made returns null before it is
// attached or recorded, so its whole subtree is missing while its parent and siblings stay.
// Children are read last because they are placed against this node's final content size.
RefPtr<Node> LayoutReader::readNode(json_t* object, Node* parent, Size parentSize) {
  const char* className = stringOf(object, "class");
  const char* customClass = stringOf(object, "customClass");
  json_t* properties = json_object_get(object, "properties");
  if (!className) {
    LOG_ERROR("layout '%s': a node without a class", m_file.c_str());
    return nullptr;
  }
  if (!m_namesChecked && !namesStayInAssets(properties, m_file)) return nullptr;
  RefPtr<Node> node = makeNode(className, customClass, properties);
  if (!node) return nullptr;
  // The first node made is the document's root. It is set before the properties are applied, so
  // that a selector on the root itself can already be resolved against it.
  if (!m_root) m_root = node.get();
  // These classes fill their parent by default. This comes before the properties, so an explicit
  // "size" still wins.
  if (!std::strcmp(className, "Layer") || !std::strcmp(className, "LayerColor") || !std::strcmp(className, "Menu"))
    node->setContentSize(parentSize);
  // Class properties go first and common ones second, so a "size" or "color" in the layout
  // overrides whatever an applier set.
  applyClass(node.get(), className, properties);
  applyCommon(node.get(), properties, parentSize);
  // The z order was set by applyCommon just above and is handed on here, so addChild gets the
  // layout's value.
  if (parent) parent->addChild(node, node->getLocalZOrder());
  // Recorded before the children are read, which puts each parent ahead of its descendants;
  // notifyLoaded relies on that order.
  m_built.emplace_back(node.get());
  bindMember(node.get(), object);
  readAnimations(node.get(), object);
  readChildren(object, node.get(), className);
  return node;
}

// "Node" and "Layer" work without a registry entry, though a registered one is preferred. "class"
// must be known even when "customClass" makes the node, because applyClass still picks the
// property appliers by "class". A custom factory must therefore return a node those appliers can
// handle.
RefPtr<Node> LayoutReader::makeNode(const char* className, const char* customClass, json_t* properties) {
  auto known = engineClasses().find(className);
  const bool plainNode = !std::strcmp(className, "Node") || !std::strcmp(className, "Layer");
  if (known == engineClasses().end() && !plainNode) {
    LOG_ERROR("layout '%s': unknown class '%s'", m_file.c_str(), className);
    return nullptr;
  }
  if (customClass) return makeCustomNode(customClass);
  RefPtr<Node> node;
  if (known != engineClasses().end()) node = known->second.make(properties, *this);
  else if (!std::strcmp(className, "Layer")) node = Layer::create();
  else node = Node::create();
  if (!node) LOG_ERROR("layout '%s': a '%s' node could not be made", m_file.c_str(), className);
  return node;
}

RefPtr<Node> LayoutReader::makeCustomNode(const char* customClass) {
  const LayoutLoaderLibrary::Factory* factory = m_library->findLoader(customClass);
  if (!factory) {
    LOG_ERROR("layout '%s': no loader registered for class '%s'", m_file.c_str(), customClass);
    return nullptr;
  }
  // The library's factory gets no properties; they are applied afterwards, as for any other node.
  RefPtr<Node> node = (*factory)();
  if (!node) LOG_ERROR("layout '%s': the loader of '%s' made nothing", m_file.c_str(), customClass);
  return node;
}

void LayoutReader::readChildren(json_t* object, Node* node, const char* className) {
  json_t* children = json_object_get(object, "children");
  size_t i;
  json_t* child;
  json_array_foreach(children, i, child) {
    // A failed child is logged and skipped, and the loop goes on with the next one. The content
    // size is asked for again for each child, so a change made while an earlier child was read is
    // seen.
    if (!json_is_object(child) || !readNode(child, node, node->getContentSize()))
      LOG_ERROR("layout '%s': child %zu of a '%s' skipped", m_file.c_str(), i, className);
  }
}

// A key that is absent leaves the node's own value alone. Position and size are measured against
// the parent's size, not the node's.
void LayoutReader::applyCommon(Node* node, json_t* p, Size parentSize) {
  if (!json_is_object(p)) return;
  float a, b;
  if (json_t* v = json_object_get(p, "ignoreAnchor")) node->setIgnoreAnchorPointForPosition(json_is_true(v));
  if (readPair(json_object_get(p, "anchor"), a, b)) node->setAnchorPoint({a, b});
  if (readPair(json_object_get(p, "size"), a, b))
    node->setContentSize(sizeInParent({a, b}, stringOf(p, "sizeType"), parentSize));
  if (readPair(json_object_get(p, "position"), a, b))
    node->setPosition(placeInParent({a, b}, stringOf(p, "positionType"), parentSize));
  if (readPair(json_object_get(p, "scale"), a, b)) {
    node->setScaleX(a);
    node->setScaleY(b);
  }
  if (json_t* v = json_object_get(p, "rotation")) node->setRotation(static_cast<float>(json_number_value(v)));
  // Only a literal true shows the node; any other value, even 1, hides it.
  if (json_t* v = json_object_get(p, "visible")) node->setVisible(json_is_true(v));
  if (json_t* v = json_object_get(p, "tag")) node->setTag(static_cast<int>(json_integer_value(v)));
  if (json_t* v = json_object_get(p, "z")) node->setLocalZOrder(static_cast<int>(json_integer_value(v)));
  // Clamped before the cast, because a uint8_t would wrap: 300 becomes 255 here, not 44. The
  // colour channels below do the same.
  if (json_t* v = json_object_get(p, "opacity"))
    node->setOpacity(static_cast<uint8_t>(std::clamp<json_int_t>(json_integer_value(v), 0, 255)));
  json_t* color = json_object_get(p, "color");
  if (json_is_array(color) && json_array_size(color) == 3) {
    auto channel = [&](size_t i) {
      return static_cast<uint8_t>(std::clamp<json_int_t>(json_integer_value(json_array_get(color, i)), 0, 255));
    };
    node->setColor({channel(0), channel(1), channel(2)});
  }
}

// Offers each property that is not common to the appliers of the node's class, then to its base
// and so on up, until one returns true. A derived class can thus override how its base treats a
// key. The climb ends at an empty base or at a class that is not registered.
void LayoutReader::applyClass(Node* node, const std::string& className, json_t* p) {
  if (!json_is_object(p)) return;
  const char* key;
  json_t* value;
  json_object_foreach(p, key, value) {
    if (isCommonKey(key)) continue;
    bool handled = false;
    for (std::string cls = className; !cls.empty() && !handled;) {
      auto it = engineClasses().find(cls);
      if (it == engineClasses().end()) break;
      // An entry without an applier counts as not handling the key, so the search moves on to its
      // base.
      handled = it->second.apply && it->second.apply(node, key, value, *this);
      cls = it->second.base;
    }
    if (!handled) LOG_WARN("layout '%s': '%s' has no property '%s'", m_file.c_str(), className.c_str(), key);
  }
}

// Runs after the node's properties are applied but before its children are read, so a binder must
// not look for children yet; onNodeLoaded is the place for that.
void LayoutReader::bindMember(Node* node, json_t* object) {
  const char* name = stringOf(object, "memberName");
  if (!name || !*name) return;
  const char* ownerKind = stringOf(object, "memberOwner");
  // Any value other than "owner", or none at all, means the document's root. A null target is
  // harmless, since dynamic_cast of null gives null.
  Node* target = ownerKind && !std::strcmp(ownerKind, "owner") ? m_owner : m_root;
  auto* binder = dynamic_cast<LayoutMemberBinder*>(target);
  if (!binder || !binder->onAssignMember(target, name, node))
    LOG_DEBUG("layout '%s': member '%s' not taken", m_file.c_str(), name);
}

// Any target name but "owner" stands for the root. Without a resolver the handler comes back
// empty, and it is for the caller to deal with that.
MenuHandler LayoutReader::resolveMenuSelector(const std::string& selector, const std::string& targetName) {
  Node* target = targetName == "owner" ? m_owner : m_root;
  auto* resolver = dynamic_cast<LayoutSelectorResolver*>(target);
  MenuHandler handler = resolver ? resolver->onResolveMenuItemSelector(target, selector) : MenuHandler();
  if (!handler) LOG_WARN("layout '%s': menu selector '%s' resolves to nothing", m_file.c_str(), selector.c_str());
  return handler;
}

ControlHandler LayoutReader::resolveControlSelector(const std::string& selector, const std::string& targetName) {
  Node* target = targetName == "owner" ? m_owner : m_root;
  auto* resolver = dynamic_cast<LayoutSelectorResolver*>(target);
  ControlHandler handler = resolver ? resolver->onResolveControlSelector(target, selector) : ControlHandler();
  if (!handler) LOG_WARN("layout '%s': control selector '%s' resolves to nothing", m_file.c_str(), selector.c_str());
  return handler;
}

void LayoutReader::notifyLoaded(Node* node) {
  // Children before parents: a parent's set-up may read what its children prepared.
  for (auto it = m_built.rbegin(); it != m_built.rend(); ++it) {
    Node* built = it->get();
    if (auto* listener = dynamic_cast<LayoutLoadListener*>(built)) listener->onNodeLoaded(built);
  }
}

// The layout nests sequence name, then property, then a list of keys; each property becomes one
// track in its sequence. The track holds the node weakly, so an animation does not keep a removed
// node alive.
void LayoutReader::readAnimations(Node* node, json_t* object) {
  json_t* animations = json_object_get(object, "animations");
  const char* sequenceName;
  json_t* tracks;
  json_object_foreach(animations, sequenceName, tracks) {
    LayoutAnimationManager::SequenceInfo* sequence = m_animations->findSequence(sequenceName);
    if (!sequence) {
      LOG_ERROR("layout '%s': animation for unknown sequence '%s'", m_file.c_str(), sequenceName);
      continue;
    }
    const char* property;
    json_t* keys;
    json_object_foreach(tracks, property, keys) {
      LayoutAnimationManager::Track track{WeakPtr<Node>(node), property, {}};
      size_t i;
      json_t* key;
      json_array_foreach(keys, i, key) {
        LayoutAnimationManager::Keyframe frame{0, {0, 0}};
        if (json_is_number(key)) {  // visibility toggles are bare times
          frame.time = json_number_value(key);
        } else if (json_is_array(key) && json_array_size(key) == 2) {
          frame.time = json_number_value(json_array_get(key, 0));
          // A single number fills both values, so the opacity key [0.5, 128] is stored as (128,
          // 128) and trackAction uses the first.
          readPair(json_array_get(key, 1), frame.values[0], frame.values[1]);
        } else {
          continue;
        }
        track.keys.push_back(frame);
      }
      // trackAction turns times into differences between neighbouring keys, so out-of-order keys
      // would give negative durations. Empty tracks are left out.
      std::sort(track.keys.begin(), track.keys.end(), [](auto& x, auto& y) { return x.time < y.time; });
      if (!track.keys.empty()) sequence->tracks.push_back(std::move(track));
    }
  }
}

// --- animation manager ---

LayoutAnimationManager::SequenceInfo* LayoutAnimationManager::findSequence(const std::string& name) {
  for (auto& s : m_sequences)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<std::string> LayoutAnimationManager::getSequenceNames() const {
  std::vector<std::string> names;
  for (auto& s : m_sequences) names.push_back(s.name);
  return names;
}

// If several sequences are marked, the first in document order wins; an empty string means none
// is.
std::string LayoutAnimationManager::autoPlaySequenceName() const {
  for (auto& s : m_sequences)
    if (s.autoPlay) return s.name;
  return "";
}

namespace {

// One property's keyframes as a timed action: jump to the first value at its time, then
// move between values.
RefPtr<FiniteTimeAction> trackAction(const LayoutAnimationManager::Track& track) {
  std::vector<RefPtr<FiniteTimeAction>> steps;
  double t = 0;
  const std::string& p = track.property;
  // Each key flips the visibility the node has at that moment: keys at 1 and 3 become wait 1,
  // flip, wait 2, flip. The outcome so depends on whether the node was visible at the start.
  if (p == "visible") {
    for (const auto& k : track.keys) {
      steps.push_back(DelayTime::create(k.time - t));
      steps.push_back(CallFunc::create([](Node* n) { n->setVisible(!n->isVisible()); }));
      t = k.time;
    }
    return Sequence::create(steps);
  }
  for (size_t i = 0; i < track.keys.size(); ++i) {
    const auto& k = track.keys[i];
    const double d = k.time - t;
    const float x = k.values[0], y = k.values[1];
    RefPtr<FiniteTimeAction> step;
    // The first key takes no time, as the node must jump to it. Position keys at 0.5 and 1.5
    // become a delay of 0.5, a move of length 0 and a move of length 1.
    if (p == "position") step = MoveTo::create(i == 0 ? 0 : d, {x, y});
    else if (p == "scale") step = ScaleTo::create(i == 0 ? 0 : d, x, y);
    else if (p == "opacity") step = FadeTo::create(i == 0 ? 0 : d, static_cast<uint8_t>(std::clamp(x, 0.0f, 255.0f)));
    else if (p == "rotation")
      step = CallFunc::create([x](Node* n) { n->setRotation(x); });  // turns are set, not tweened
    else
      return nullptr;
    if (i == 0 && d > 0) steps.push_back(DelayTime::create(d));
    steps.push_back(step);
    t = k.time;
  }
  return Sequence::create(steps);
}

}  // namespace

// Replaces whatever sequence is running. Returns false, with the running one untouched, if the
// name is unknown or the root is gone.
bool LayoutAnimationManager::runAnimationsForSequenceNamed(const std::string& name) {
  SequenceInfo* sequence = findSequence(name);
  Node* root = m_root.get();
  if (!sequence || !root) {
    LOG_ERROR("layout animation: no sequence '%s'", name.c_str());
    return false;
  }
  // Goes through the tracks of every sequence, not just the running one. A node gets one stop call
  // per track, which matters because several tracks on one node share the same tag.
  for (auto& s : m_sequences)
    for (auto& track : s.tracks)
      if (Node* n = track.node.get()) n->stopActionByTag(kAnimationActionTag);
  root->stopActionByTag(kAnimationActionTag + 1);
  m_running = name;
  for (auto& track : sequence->tracks) {
    Node* n = track.node.get();
    // A track is skipped if its node is gone or its property is not one trackAction knows; the
    // rest of the sequence still runs.
    RefPtr<FiniteTimeAction> action = n ? trackAction(track) : nullptr;
    if (!action) continue;
    action->setTag(kAnimationActionTag);
    n->runAction(action);
  }
  // The timer holds a strong reference, so the manager outlives its other owners until the
  // sequence ends or the timer is dropped. The name is copied because the callback runs long after
  // this call returns.
  RefPtr<LayoutAnimationManager> self(this);
  const std::string sequenceName = name;
  // The end comes from the sequence's duration, not from its last key. With duration 2 and a key
  // at 3, finish is called at 2 while that track is still moving.
  RefPtr<Action> end =
      Sequence::create({DelayTime::create(sequence->duration), CallFunc::create([self, sequenceName] {
                          self->finish(sequenceName);
                        })});
  end->setTag(kAnimationActionTag + 1);
  root->runAction(end);
  return true;
}

// m_running is cleared before the delegate is called, so the delegate sees no sequence running and
// may start one. A "next" sequence starts after that call and replaces it; one that names itself
// loops.
void LayoutAnimationManager::finish(const std::string& name) {
  SequenceInfo* sequence = findSequence(name);
  m_running.clear();
  if (m_delegate) m_delegate->completedAnimationSequenceNamed(name);
  if (sequence && !sequence->next.empty()) runAnimationsForSequenceNamed(sequence->next);
}

}  // namespace engine
