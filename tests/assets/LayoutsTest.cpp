// LayoutsTest: every layout document the screens and popups read loads through our reader with
// the root class, members, child tags and buttons the game binds, fits the 320-unit-wide screen
// at every height, titles its buttons with keys both text files hold, and draws.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/LayoutReader.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/RenderSurface.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

// The LUMORA_ASSETS environment variable wins when it is set and not empty; otherwise the path
// falls back to LUMORA_SOURCE_ASSETS, which must not be empty because its last character is read.
// The result ends in a slash, so callers append relative paths such as "share/local/Localized_en"
// directly.
std::string assetRoot() {
  const char* env = std::getenv("LUMORA_ASSETS");
  std::string root = env && *env ? env : LUMORA_SOURCE_ASSETS;
  if (root.back() != '/') root += '/';
  return root;
}

// ------------------------------------------------------------------ what the game asks for

enum class Kind { Node, Layer, Label, BitmapLabel, AnyLabel, Sprite, Button, Menu, MenuItem };

// Wording for failure messages only; isKind() makes the actual decision, so a new Kind needs a
// case in both functions.
const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Node: return "node";
    case Kind::Layer: return "layer";
    case Kind::Label: return "text label";
    case Kind::BitmapLabel: return "bitmap-font label";
    case Kind::AnyLabel: return "label";
    case Kind::Sprite: return "sprite";
    case Kind::Button: return "control button";
    case Kind::Menu: return "menu";
    case Kind::MenuItem: return "menu item";
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new Kind is not handled above.
  return "?";
}

// A dynamic_cast of null gives null, so a null node fails for every kind. Subclasses pass as their
// base kind, and Kind::Node accepts whatever exists, which suits entries where the concrete class
// does not matter.
bool isKind(Node* node, Kind kind) {
  switch (kind) {
    case Kind::Node: return node != nullptr;
    case Kind::Layer: return dynamic_cast<Layer*>(node) != nullptr;
    case Kind::Label: return dynamic_cast<Label*>(node) != nullptr;
    case Kind::BitmapLabel: return dynamic_cast<LabelBMFont*>(node) != nullptr;
    case Kind::AnyLabel:
      return dynamic_cast<Label*>(node) || dynamic_cast<LabelBMFont*>(node) || dynamic_cast<LabelAtlas*>(node);
    case Kind::Sprite: return dynamic_cast<Sprite*>(node) != nullptr;
    case Kind::Button: return dynamic_cast<ControlButton*>(node) != nullptr;
    case Kind::Menu: return dynamic_cast<Menu*>(node) != nullptr;
    case Kind::MenuItem: return dynamic_cast<MenuItem*>(node) != nullptr;
  }
  return false;
}

// A name the document must assign to its root exactly once, with the type the assigned node must
// have.
struct Member {
  const char* name;
  Kind kind;
};

// A node found from a member by child tags, one tag per level.
struct Tagged {
  const char* member;
  // Tags are followed in order from the member: {1, 3} means the member's child tagged 1, then
  // that node's child tagged 3.
  std::vector<int> path;
  Kind kind;
};

// One row of the table. It is filled as an aggregate, so the order of the fields is the order of
// the values in layoutCases(), and trailing fields may be left out to take their defaults.
struct LayoutCase {
  const char* file;
  const char* rootClass;
  std::vector<Member> members;
  std::vector<Tagged> tags;
  // Both selector sets are compared for equality with what the document asked for, so they must be
  // complete. A row that leaves them out expects just onButtonClicked on its controls and no menu
  // selector at all.
  std::set<std::string> controlSelectors{"onButtonClicked"};
  std::set<std::string> menuSelectors{};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the file name for a
// parameter, where it would otherwise print the bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.file; }

// Tagged children 0..n-1 (or the listed tags) of a member, all of one kind.
std::vector<Tagged> tagsOf(const char* member, std::vector<int> tags, Kind kind) {
  std::vector<Tagged> out;
  // Each tag becomes its own one-step path: tags {0, 1, 2} on "starLayer" give three entries, not
  // one path three levels deep.
  for (int tag : tags) out.push_back({member, {tag}, kind});
  return out;
}

// Appends the lists in the order given, so that a row can mix tagsOf() results with hand-written
// entries that need a deeper path.
std::vector<Tagged> joined(std::initializer_list<std::vector<Tagged>> parts) {
  std::vector<Tagged> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const std::vector<LayoutCase>& layoutCases() {
  using K = Kind;
  // Built on the first call, so its use while the test suite is being registered does not depend
  // on the order in which globals are initialised. To give selectors, a row must also fill the
  // fields before them: NoCoinsLayout passes {} for its tags, and MainScene passes {} for its
  // control selectors to say that it expects none.
  static const std::vector<LayoutCase> cases = {
      {"MainScene.ccbi", "MainScene",
       {{"menu", K::Menu}, {"lbStart", K::AnyLabel}, {"lbFeedback", K::AnyLabel}, {"lbMore", K::AnyLabel},
        {"logo", K::Sprite}},
       tagsOf("menu", {0, 1, 2, 3}, K::MenuItem), {}, {"onMenuClicked"}},
      {"LevelLayer.ccbi", "LevelLayer",
       {{"levels", K::Layer}, {"layerButtons", K::Layer}, {"layerHearts", K::Layer}, {"lbCoins", K::AnyLabel},
        {"lbLeftTime", K::AnyLabel}, {"lbStars", K::AnyLabel}, {"lbVersion", K::AnyLabel}, {"lbUp", K::AnyLabel},
        {"iconNew", K::Sprite}},
       joined({tagsOf("layerHearts", {0, 1, 2, 3, 4}, K::Sprite),
               {{"layerButtons", {2}, K::Button},
                {"layerButtons", {1, 0}, K::Button},
                {"layerButtons", {1, 3}, K::Button},
                {"layerButtons", {0, 10}, K::Button},
                {"layerButtons", {11}, K::Button},
                {"layerButtons", {21}, K::Button},
                {"layerButtons", {31}, K::Node},
                {"layerButtons", {32}, K::Node}}})},
      {"GameScene.ccbi", "GameScene",
       {{"bottomLayer", K::Node}, {"gameLayer", K::Node}, {"layerBottom", K::Node}, {"layerStars", K::Node},
        {"lbScore", K::AnyLabel}, {"lbLeftStep", K::AnyLabel}, {"lbCoins", K::AnyLabel},
        {"layerTargetScore", K::Node}, {"layerTargetIce", K::Node}, {"layerTargetFruit", K::Node},
        {"layerTargetRation", K::Node}, {"lbLabelStep", K::AnyLabel}, {"lbLabelScoreTarget", K::AnyLabel}},
       joined({tagsOf("layerBottom", {0, 1, 2, 3, 4}, K::Button), tagsOf("layerBottom", {11, 12, 13}, K::AnyLabel),
               tagsOf("layerBottom", {14}, K::Node), tagsOf("layerStars", {0, 1, 2}, K::Sprite),
               tagsOf("layerTargetScore", {0}, K::AnyLabel), tagsOf("layerTargetIce", {0}, K::AnyLabel),
               tagsOf("layerTargetFruit", {1, 3}, K::AnyLabel), tagsOf("layerTargetRation", {0, 2, 4}, K::Sprite),
               tagsOf("layerTargetRation", {1, 3, 5}, K::AnyLabel)})},
      {"UpLevelLayer.ccbi", "UpLevelLayer",
       {{"levels", K::Layer}, {"layerButtons", K::Layer}, {"layerHearts", K::Layer}, {"lbCoins", K::BitmapLabel},
        {"lbLeftTime", K::Label}, {"iconNew", K::Sprite}, {"lbStars", K::BitmapLabel}, {"lbVersion", K::Label}},
       joined({{{"levels", {1}, K::Node}, {"levels", {1, 1}, K::AnyLabel}},
               tagsOf("levels", {21, 22}, K::Button), tagsOf("layerButtons", {0, 2, 3, 4, 10, 11}, K::Button),
               tagsOf("layerHearts", {0, 1, 2, 3, 4}, K::Sprite)})},
      {"LevelDetailLayer.ccbi", "LevelDetailLayer",
       {{"layerButtons", K::Layer}, {"starLayer", K::Layer}, {"lbScoreTarget", K::Label},
        {"lbTargetType", K::Label}, {"lbTitle", K::BitmapLabel}},
       joined({tagsOf("starLayer", {0, 1, 2}, K::Sprite), tagsOf("layerButtons", {0, 1}, K::Button)})},
      {"GameWinLayer.ccbi", "GameWinLayer",
       {{"layerButtons", K::Layer}, {"starLayer", K::Layer}, {"lbScore", K::Label}, {"lbCoins", K::Label},
        {"lbTitle", K::BitmapLabel}},
       joined({tagsOf("starLayer", {0, 1, 2}, K::Sprite), tagsOf("layerButtons", {0, 1, 2}, K::Button)})},
      {"GameFailLayer.ccbi", "GameFailLayer", {{"layerButtons", K::Layer}, {"lbTitle", K::BitmapLabel}},
       tagsOf("layerButtons", {0, 1}, K::Button)},
      {"GameBack.ccbi", "GameBack",
       {{"layerButtons", K::Layer}, {"lbTargetScore", K::Label}, {"iconAddFive", K::Sprite},
        {"layerTargetIce", K::Layer}, {"layerTargetFruit", K::Layer}, {"layerTargetRation", K::Layer},
        {"lbTitle", K::BitmapLabel}},
       joined({tagsOf("layerButtons", {0, 1, 2}, K::Button), tagsOf("layerTargetIce", {0}, K::Label),
               tagsOf("layerTargetIce", {10}, K::Sprite), tagsOf("layerTargetFruit", {0, 1}, K::Label),
               tagsOf("layerTargetFruit", {10, 11}, K::Sprite), tagsOf("layerTargetRation", {0, 2, 4}, K::Sprite),
               tagsOf("layerTargetRation", {1, 3, 5}, K::Label),
               tagsOf("layerTargetRation", {10, 11, 12}, K::Sprite)})},
      {"GameSetting.ccbi", "GameSetting",
       {{"layerButtons", K::Layer}, {"lbTitle", K::BitmapLabel}, {"lbSound", K::Label}, {"lbMusic", K::Label},
        {"lbNotify", K::Label}, {"lbSoundOnOff", K::Label}, {"lbMusicOnOff", K::Label},
        {"lbNotifyOnOff", K::Label}},
       tagsOf("layerButtons", {0, 1, 2, 3, 4, 5, 6}, K::Button)},
      {"AddHeartLayer.ccbi", "AddHeartLayer",
       {{"layerButtons", K::Layer}, {"lbTitle", K::BitmapLabel}, {"lbInfo", K::Label}},
       tagsOf("layerButtons", {0, 1, 2}, K::Button)},
      {"HelpLayer.ccbi", "HelpLayer", {{"layerButtons", K::Layer}, {"helpText", K::Label}},
       tagsOf("layerButtons", {0, 1}, K::Button)},
      {"LevelDetailUpLayer.ccbi", "LevelDetailUpLayer",
       {{"layerButtons", K::Layer}, {"starLayer", K::Layer}, {"lbScoreTarget", K::Label},
        {"lbTargetType", K::Label}, {"lbTitle", K::BitmapLabel}, {"lbLevel", K::BitmapLabel}},
       joined({tagsOf("starLayer", {0, 1, 2}, K::Sprite), tagsOf("layerButtons", {0, 1}, K::Button)})},
      {"GameWinUpLayer.ccbi", "GameWinUpLayer",
       {{"layerButtons", K::Layer}, {"starLayer", K::Layer}, {"lbScore", K::Label}, {"lbCoins", K::Label},
        {"lbTitle", K::BitmapLabel}, {"lbLevel", K::BitmapLabel}},
       joined({tagsOf("starLayer", {0, 1, 2}, K::Sprite), tagsOf("layerButtons", {0, 1, 2}, K::Button)})},
      {"GameFailUpLayer.ccbi", "GameFailUpLayer",
       {{"layerButtons", K::Layer}, {"lbTitle", K::BitmapLabel}, {"lbLevel", K::BitmapLabel}},
       tagsOf("layerButtons", {0, 1}, K::Button)},
      {"GetCoinsLayout.ccbi", "GetCoinsLayout",
       {{"nodes", K::Node}, {"lbTitle", K::BitmapLabel}, {"lbInfo", K::Label}, {"lbBottom", K::Label}},
       tagsOf("nodes", {0, 1, 2, 3, 4, 5}, K::Button)},
      {"NoCoinsLayout.ccbi", "NoCoinsLayout",
       {{"btnConfirm", K::Button}, {"btnCancel", K::Button}, {"lbContent", K::Label}},
       {},
       {"onConfirmClicked", "onCancelClicked"}},
      {"CheckinLayer.ccbi", "CheckinLayer", {{"nodes", K::Node}, {"lbTitle", K::BitmapLabel}, {"lbInfo", K::Label}},
       tagsOf("nodes", {0, 1, 2, 3, 4, 5}, K::Button)},
      {"EditBoxDialog.ccbi", "EditBoxDialog", {{"rootSprite", K::Layer}},
       joined({tagsOf("rootSprite", {0, 1}, K::Button), tagsOf("rootSprite", {2}, K::Node),
               tagsOf("rootSprite", {3}, K::Label)})},
      {"UpModeLockLayer.ccbi", "UpModeLockLayer", {{"layerButtons", K::Layer}, {"lbContent", K::Label}},
       tagsOf("layerButtons", {0}, K::Button)},
      {"NoMoreLevelLayer.ccbi", "NoMoreLevelLayer", {{"layerButtons", K::Layer}, {"lbContent", K::Label}},
       tagsOf("layerButtons", {0, 1}, K::Button)},
  };
  return cases;
}

// Test names may hold only letters, digits and underscores, which rules out the file name with its
// dot. They must also be unique, so two rows cannot share a root class.
std::string caseName(const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.rootClass; }

// ------------------------------------------------------------------ a plain stand-in root

// Takes every member the document names and answers every selector, recording both.
class RecordingRoot : public Layer, public LayoutMemberBinder, public LayoutSelectorResolver {
 public:
  explicit RecordingRoot(std::string className) : registeredAs(std::move(className)) {}

  bool onAssignMember(Node* target, const std::string& name, Node* node) override {
    // Members aimed at another node are declined and not recorded, so the map holds only what
    // belongs to this root.
    if (target != this) return false;
    // Nodes are appended instead of overwritten, so a name used twice leaves two entries for the
    // tests to notice. An entry made here holds at least one node.
    members[name].push_back(node);
    return true;
  }
  // The handler handed back is callable but does nothing, so the document can be loaded without
  // any game code. The set keeps a selector once, however many items share it.
  MenuHandler onResolveMenuItemSelector(Node*, const std::string& selector) override {
    menuSelectors.insert(selector);
    return [](Node*) {};
  }
  ControlHandler onResolveControlSelector(Node*, const std::string& selector) override {
    controlSelectors.insert(selector);
    return [](Node*, ControlEvent) {};
  }

  const std::string registeredAs;
  // These pointers do not own their nodes. The tree is kept alive by the fixture's root, so they
  // must not be used after the next load() replaces it.
  std::map<std::string, std::vector<Node*>> members;
  std::set<std::string> menuSelectors, controlSelectors;
};

// The localized text files as the lookup reads them: "key" = "text"; lines, comments skipped.
std::map<std::string, std::string> readTextFile(const std::string& path) {
  // Binary mode leaves line endings as they are in the file; the trimming below removes a trailing
  // carriage return. A file that cannot be opened gives an empty table, not an error, so callers
  // that need the file must check for that.
  std::ifstream in(path, std::ios::binary);
  std::map<std::string, std::string> table;
  std::string line;
  auto trim = [](std::string s, const char* cut) {
    const size_t a = s.find_first_not_of(cut);
    // With nothing left to keep, substr() would be called with npos and throw, so this case
    // returns early.
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(cut) - a + 1);
  };
  while (std::getline(in, line)) {
    // The whole line is dropped, even if the mark comes after an entry. Only a run of four slashes
    // counts, so a text with two slashes in it is kept.
    if (line.find("/*") != std::string::npos || line.find("////") != std::string::npos) continue;
    // The first equals sign splits the line, and later ones stay part of the text.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Blanks go first, then quotes; in the other order an outer blank would shield the quote
    // behind it.
    const std::string key = trim(trim(line.substr(0, eq), " \t\r"), "\"");
    // The text is peeled from outside in: blanks, opening quotes, semicolons, then closing quotes.
    // For example "Go"; becomes Go"; then Go" and then Go. The semicolon has to go before the
    // closing quote, which it would otherwise hide.
    std::string text = trim(line.substr(eq + 1), " \t\r");
    while (!text.empty() && text.front() == '"') text.erase(0, 1);
    while (!text.empty() && text.back() == ';') text.pop_back();
    while (!text.empty() && text.back() == '"') text.pop_back();
    // emplace() does not overwrite, so the first line wins when a key appears twice.
    table.emplace(key, text);
  }
  return table;
}

// The director, file lookup, caches and log sink are process-wide, so this fixture sets them up
// before each test and puts them back afterwards. Tests call load() and then work on the tree it
// leaves in root.
class Layouts : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    initMediaLibraries();
    useScreen(480);
    FileUtils& files = FileUtils::getInstance();
    files.setAssetRoot(assetRoot());
    // As at start-up: the root, then the language folder (English).
    files.setSearchPaths({"./", "share/Localized_en"});
    // Clears any file name aliases, so that files are found by the search paths alone.
    files.setFilenameLookupDictionary({});
    // With empty caches, an image or frame loaded by an earlier test cannot stand in for one that
    // this layout fails to load.
    SpriteFrameCache::getInstance().removeAll();
    TextureCache::getInstance().removeAll();
    // Warnings and worse are collected from here on, including those raised while a layout loads.
    // The sink captures this, so it must not outlive the fixture.
    setLogSink([this](LogLevel level, const std::string& line) {
      if (level >= LogLevel::Warn) complaints.push_back(line);
    });
  }
  void TearDown() override {
    // The sink goes first because it writes into this object. The director then lets go of its
    // scene and its renderer before the surface that owns the renderer is destroyed.
    setLogSink(nullptr);
    Director::getInstance().reset();
    Director::getInstance().setRenderer(nullptr);
    surface.reset();
    SpriteFrameCache::getInstance().removeAll();
    TextureCache::getInstance().removeAll();
    FileUtils::getInstance().setSearchPaths({});
  }

  // A headless screen 320 units wide and `height` units tall (at 2 pixels a unit).
  void useScreen(int height) {
    Director& director = Director::getInstance();
    // The old renderer is detached before the assignment below destroys the surface it belongs to.
    // This matters because some tests call this function again partway through.
    director.reset();
    director.setRenderer(nullptr);
    surface = RenderSurface::createHeadless(640, 2 * height);
    // A fatal assertion returns from the enclosing function, so this function has to return void.
    ASSERT_TRUE(surface);
    // At height 480 the frame is 640 by 960 pixels, which a scale factor of 2 turns into 320 by
    // 480 units.
    director.setFrameSize(640, 2 * height);
    director.setContentScaleFactor(2);
    director.setRenderer(&surface->renderer());
  }

  // Each load uses a fresh library in which the layout's root class is built as a RecordingRoot;
  // the reader calls back into it while it builds the tree. The result is null if the root came
  // out as anything else. It is borrowed from the fixture's root and is valid until the next load.
  RecordingRoot* load(const LayoutCase& c) {
    RefPtr<LayoutLoaderLibrary> library = LayoutLoaderLibrary::newDefaultLibrary();
    const std::string cls = c.rootClass;
    // The class name is captured by value, so the loader does not depend on the local string.
    library->registerLoader(cls, [cls] { return RefPtr<Node>(new RecordingRoot(cls)); });
    RefPtr<LayoutReader> reader = LayoutReader::create(library.get());
    root = reader->readNodeGraphFromFile(c.file);
    return dynamic_cast<RecordingRoot*>(root.get());
  }

  static Node* follow(Node* from, const std::vector<int>& path) {
    // Once a step finds nothing, the pointer stays null through the remaining tags, so a broken
    // path gives null instead of a crash. An empty path gives the starting node.
    for (int tag : path) from = from ? from->getChildByTag(tag) : nullptr;
    return from;
  }

  // Gives the path in readable form for messages, such as "layerButtons/1/3".
  static std::string pathText(const Tagged& t) {
    std::string s = t.member;
    for (int tag : t.path) s += "/" + std::to_string(tag);
    return s;
  }

  std::unique_ptr<RenderSurface> surface;
  RefPtr<Node> root;
  std::vector<std::string> complaints;
};

template <typename Each>
void forEachNode(Node* node, Each each) {
  // The node comes first, then its children in order, at every depth; the starting node must not
  // be null. The callback must not add or remove children of a node being walked, as that would
  // upset the loop. It is passed by value, so a lambda that counts must capture by reference.
  each(node);
  for (const RefPtr<Node>& child : node->getChildren()) forEachNode(child.get(), each);
}

TEST_P(Layouts, LoadsCleanlyWithTheRootClassMembersTagsAndSelectorsTheGameBinds) {
  const LayoutCase& c = GetParam();
  RecordingRoot* loaded = load(c);
  ASSERT_NE(loaded, nullptr) << c.file << " did not load as a " << c.rootClass;
  EXPECT_EQ(loaded->registeredAs, c.rootClass);
  // Checked before the details: a layout can yield a tree and still have logged a warning on the
  // way.
  EXPECT_TRUE(complaints.empty()) << c.file << " logged: " << ::testing::PrintToString(complaints);

  for (const Member& m : c.members) {
    const auto found = loaded->members.find(m.name);
    // A missing name stops the test because the iterator is used right after. A duplicate or a
    // wrong type only records a failure, so one run can report several.
    ASSERT_NE(found, loaded->members.end()) << c.file << " has no member \"" << m.name << "\"";
    EXPECT_EQ(found->second.size(), 1u) << "\"" << m.name << "\" is named more than once in " << c.file;
    EXPECT_TRUE(isKind(found->second.front(), m.kind)) << "\"" << m.name << "\" is not a " << kindName(m.kind);
  }
  for (const Tagged& t : c.tags) {
    const auto found = loaded->members.find(t.member);
    ASSERT_NE(found, loaded->members.end()) << c.file << " has no member \"" << t.member << "\"";
    Node* node = follow(found->second.front(), t.path);
    ASSERT_NE(node, nullptr) << c.file << ": nothing at " << pathText(t);
    EXPECT_TRUE(isKind(node, t.kind)) << c.file << ": " << pathText(t) << " is not a " << kindName(t.kind);
  }
  // An unexpected selector in the document fails just as a missing one does.
  EXPECT_EQ(loaded->controlSelectors, c.controlSelectors) << c.file;
  EXPECT_EQ(loaded->menuSelectors, c.menuSelectors) << c.file;
}

TEST_P(Layouts, ButtonTitlesAreKeysOfBothTextFiles) {
  const auto en = readTextFile(assetRoot() + "share/local/Localized_en");
  const auto zh = readTextFile(assetRoot() + "share/local/Localized_zh");
  // An unreadable text file shows up as an empty table; stopping here gives one clear failure
  // instead of one for each button title.
  ASSERT_FALSE(en.empty());
  ASSERT_FALSE(zh.empty());
  RecordingRoot* loaded = load(GetParam());
  ASSERT_NE(loaded, nullptr);
  int buttons = 0;
  forEachNode(loaded, [&](Node* node) {
    auto* button = dynamic_cast<ControlButton*>(node);
    if (!button) return;
    ++buttons;
    const std::string& key = button->getTitleForState(ControlState::Normal);
    if (key.empty()) return;  // an icon button
    EXPECT_TRUE(en.count(key)) << GetParam().file << ": button " << button->getTag() << " title \"" << key
                               << "\" is not in Localized_en";
    EXPECT_TRUE(zh.count(key)) << GetParam().file << ": button " << button->getTag() << " title \"" << key
                               << "\" is not in Localized_zh";
  });
  // Rows with menu selectors, such as MainScene, may do without control buttons. For the others,
  // finding none would mean that no title had been checked.
  if (GetParam().menuSelectors.empty()) {
    EXPECT_GT(buttons, 0) << GetParam().file << " has no control button";
  }
}

// Titles the popups and screens put on a button after loading, by layout file and button tag.
struct RuntimeTitle {
  const char* file;
  int tag;
  const char* key;
};
// A button may have several rows, one for each title it can show: button 1 of GameBack has two.
const std::vector<RuntimeTitle> kRuntimeTitles = {
    {"GameBack.ccbi", 1, "game_continue_coins"}, {"GameBack.ccbi", 1, "game_continue"},
    {"HelpLayer.ccbi", 1, "next_page"},          {"HelpLayer.ccbi", 1, "btn_close"},
    {"GameWinLayer.ccbi", 2, "game_win_play_again"}, {"GameWinUpLayer.ccbi", 2, "game_win_play_again"},
    {"GetCoinsLayout.ccbi", 1, "buy_coins_1_android"}, {"GetCoinsLayout.ccbi", 5, "buy_coins_5_android"},
};

// A localized title never makes its button grow past the size the layout gave it (it would
// push into its neighbours), in either language.
TEST_P(Layouts, TitlesFitTheirButtonsInBothLanguages) {
  const LayoutCase& c = GetParam();
  RecordingRoot* loaded = load(c);
  ASSERT_NE(loaded, nullptr);
  for (const char* file : {"Localized_en", "Localized_zh"}) {
    const auto table = readTextFile(assetRoot() + "share/local/" + file);
    forEachNode(loaded, [&](Node* node) {
      auto* button = dynamic_cast<ControlButton*>(node);
      if (!button) return;
      std::vector<std::string> keys{button->getTitleForState(ControlState::Normal)};
      for (const RuntimeTitle& t : kRuntimeTitles)
        if (t.file == std::string(c.file) && t.tag == button->getTag()) keys.push_back(t.key);
      // Read before the loop changes the title, so each candidate is measured against the same
      // limit.
      const Size wanted = button->getPreferredSize();
      for (const std::string& key : keys) {
        const auto it = table.find(key);
        if (key.empty() || it == table.end()) continue;
        std::string title = it->second;
        // Each number placeholder becomes a three-digit sample, so "Buy %d" is measured as "Buy
        // 150". The sample holds no placeholder itself, so the loop ends.
        for (size_t at; (at = title.find("%d")) != std::string::npos;) title.replace(at, 2, "150");
        button->setTitleForState(title, ControlState::Normal);
        // The half unit allows for rounding in the measured width.
        EXPECT_LE(button->getContentSize().width, wanted.width + 0.5f)
            << c.file << " button " << button->getTag() << ": \"" << title << "\" (" << file << ") is too wide";
      }
    });
  }
}

// Titles and lines the popups write into bitmap-font labels, with the width they have there
// (a title sits on the ribbon, whose folded ends leave it about 180 units).
struct LabelText {
  const char* file;
  const char* member;
  const char* key;
  float maxWidth;
};
// Each row is measured by itself, so a label that can show different texts has a row for each, as
// lbTitle of GameBack does.
const std::vector<LabelText> kLabelTexts = {
    {"LevelDetailLayer.ccbi", "lbTitle", "level_number", 180}, {"GameWinLayer.ccbi", "lbTitle", "game_win_level", 180},
    {"GameFailLayer.ccbi", "lbTitle", "game_fail_level", 180}, {"GameBack.ccbi", "lbTitle", "game_unfinish", 180},
    {"GameBack.ccbi", "lbTitle", "game_sure_quit", 180},      {"GameSetting.ccbi", "lbTitle", "game_setting", 180},
    {"AddHeartLayer.ccbi", "lbTitle", "get_heart", 180},      {"GetCoinsLayout.ccbi", "lbTitle", "get_coins", 180},
    {"CheckinLayer.ccbi", "lbTitle", "task_everyday", 180},   {"GameWinUpLayer.ccbi", "lbTitle", "up_win_title", 180},
    {"GameWinUpLayer.ccbi", "lbLevel", "up_win_level", 270},  {"GameFailUpLayer.ccbi", "lbTitle", "up_fail_title", 180},
    {"GameFailUpLayer.ccbi", "lbLevel", "up_fail_level", 270},
    {"LevelDetailUpLayer.ccbi", "lbLevel", "up_win_level", 270},
};

TEST_P(Layouts, TitlesFitTheirRibbonsInBothLanguages) {
  const LayoutCase& c = GetParam();
  RecordingRoot* loaded = load(c);
  ASSERT_NE(loaded, nullptr);
  for (const char* file : {"Localized_en", "Localized_zh"}) {
    const auto table = readTextFile(assetRoot() + "share/local/" + file);
    for (const LabelText& t : kLabelTexts) {
      // The table covers all layouts, so rows of other files are passed over. The names are
      // compared as strings, since comparing the char pointers would compare addresses.
      if (t.file != std::string(c.file)) continue;
      // Indexing the map with an unknown name adds an empty list, so the emptiness check comes
      // before front(). The null then passes through the cast and fails the assertion below.
      auto* label = dynamic_cast<LabelBMFont*>(loaded->members[t.member].empty() ? nullptr
                                                                                 : loaded->members[t.member].front());
      ASSERT_NE(label, nullptr) << c.file << " has no bitmap-font " << t.member;
      // A key that the table lacks is measured as its own text.
      std::string text = table.count(t.key) ? table.at(t.key) : t.key;
      for (size_t at; (at = text.find("%d")) != std::string::npos;) text.replace(at, 2, "150");
      label->setString(text);
      const Size size = label->getContentSize();
      // The limit is in screen units, so the label's own size is taken through its world
      // transform, which includes the scale of the label and its parents. A label 200 units wide
      // at scale 0.8 under unscaled parents counts as 160 and fits a limit of 180.
      const Rect box = label->nodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
      EXPECT_LE(box.size.width, t.maxWidth) << c.file << " " << t.member << ": \"" << text << "\" (" << file << ")";
    }
  }
}

// Every button, menu item and named node lies on the screen, from 4:3 tablets to tall phones.
TEST_P(Layouts, EverythingItPlacesIsOnScreenAtEveryHeight) {
  const LayoutCase& c = GetParam();
  // With a width of 320, 427 is 4:3, 480 is 3:2, 568 is about 16:9 and 693 is about 19.5:9.
  for (int height : {427, 480, 568, 693}) {
    // The screen is set first and the layout loaded anew for each height, so no node placed for an
    // earlier height is measured.
    useScreen(height);
    RecordingRoot* loaded = load(c);
    ASSERT_NE(loaded, nullptr);
    // One unit of slack on each side: at height 480 the allowed area runs from -1 to 321 across
    // and from -1 to 481 up.
    const Rect screen(-1, -1, 322, static_cast<float>(height) + 2);
    auto check = [&](Node* node, const std::string& what) {
      const Size size = node->getContentSize();
      // A node without an area covers nothing on the screen, so its position is not judged.
      if (size.width <= 0 || size.height <= 0) return;
      const Rect box = node->nodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
      // Both boxes are upright rectangles, so if two opposite corners are inside, the whole box
      // is.
      EXPECT_TRUE(screen.containsPoint({box.minX(), box.minY()}) && screen.containsPoint({box.maxX(), box.maxY()}))
          << c.file << " at height " << height << ": " << what << " spans (" << box.minX() << ", " << box.minY()
          << ") - (" << box.maxX() << ", " << box.maxY() << ")";
    };
    forEachNode(loaded, [&](Node* node) {
      if (dynamic_cast<ControlButton*>(node) || dynamic_cast<MenuItem*>(node))
        check(node, "button " + std::to_string(node->getTag()));
    });
    // This goes through every name the document assigned to the root, not just those listed in the
    // case.
    for (const auto& [name, nodes] : loaded->members) {
      // The backgrounds of whole screens are wider than the screen on purpose; members never are.
      for (Node* node : nodes) check(node, "member \"" + name + "\"");
    }
  }
}

// Drawn headless, in English and Chinese, into the temporary folder (lumora-layouts/<file>.png
// and <file>.zh.png) for people to look at; a drawn layout is not one flat colour.
TEST_P(Layouts, Draws) {
  for (const char* language : {"en", "zh"}) {
    // Loaded anew for each language, because the code below replaces the keys in the tree with the
    // texts of the current language.
    RecordingRoot* loaded = load(GetParam());
    ASSERT_NE(loaded, nullptr);
    // As the screens do once loaded: texts that are keys become the language's texts.
    const auto table = readTextFile(assetRoot() + "share/local/Localized_" + language);
    auto text = [&](const std::string& key) {
      const auto it = table.find(key);
      std::string shown = it == table.end() ? key : it->second;
      // Both placeholders are two characters long, which is why 2 is the length replaced for
      // either. Neither sample contains a placeholder, so the loops end.
      for (const auto& [format, sample] : {std::pair<std::string, std::string>{"%d", "12"}, {"%s", "1.14.3"}})
        for (size_t at; (at = shown.find(format)) != std::string::npos;) shown.replace(at, 2, sample);
      return shown;
    };
    forEachNode(loaded, [&](Node* node) {
      if (auto* button = dynamic_cast<ControlButton*>(node)) {
        button->setTitleForState(text(button->getTitleForState(ControlState::Normal)), ControlState::Normal);
      } else if (auto* label = dynamic_cast<Label*>(node)) {
        label->setString(text(label->getString()));
      } else if (auto* bitmap = dynamic_cast<LabelBMFont*>(node)) {
        bitmap->setString(text(bitmap->getString()));
      }
    });
    RefPtr<Scene> scene = Scene::create();
    // The scene and the fixture both refer to the tree, so the members recorded by the root stay
    // usable.
    scene->addChild(root);
    Director::getInstance().runWithScene(scene.get());
    // A frame has to run before the screenshot and the pixel read have anything to show.
    Director::getInstance().advance(0.05);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lumora-layouts";
    std::filesystem::create_directories(folder);
    // MainScene gives MainScene.ccbi.png for English and MainScene.ccbi.zh.png for Chinese.
    const std::string shot = std::string(GetParam().file) + (std::string(language) == "en" ? "" : ".zh") + ".png";
    EXPECT_TRUE(surface->screenshot((folder / shot).string()));
    std::set<uint32_t> colours;
    SDL_Surface* pixels = surface->renderer().readPixels();
    ASSERT_NE(pixels, nullptr);
    // Samples a grid 40 pixels apart instead of every pixel: a 640 by 960 frame gives 16 columns
    // and 24 rows, 384 samples.
    for (int y = 10; y < pixels->h; y += 40)
      for (int x = 10; x < pixels->w; x += 40) {
        // Rows are stepped by pitch, since a row may be padded beyond its pixels. The arithmetic
        // relies on four bytes per pixel; the fourth byte is left out of the colour.
        const auto* px = static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch + x * 4;
        colours.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
      }
    // The pixels are a separate surface that must be freed here, before the check that follows.
    SDL_FreeSurface(pixels);
    EXPECT_GT(colours.size(), 20u) << GetParam().file << " draws almost nothing (" << language << ")";
    // Takes the drawn scene off the director and gives the next language a new surface, so its
    // picture does not start from this one.
    Director::getInstance().reset();
    useScreen(480);
  }
}

// Runs every test above once for each row of layoutCases(), with names such as
// Assets/Layouts.Draws/MainScene. A new layout therefore needs only a new row.
INSTANTIATE_TEST_SUITE_P(Assets, Layouts, ::testing::ValuesIn(layoutCases()), caseName);

}  // namespace
