// Layout documents: a small popup document built, bound, placed, notified and animated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/LayoutReader.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "support/TestFiles.h"

using namespace engine;

namespace {

// Runs layout documents through the reader and checks the node tree, the callbacks and the log
// that come out. The root classes defined here are registered by name, made by the reader and then
// handed their members, selectors and notices through the interfaces they implement. The fixture
// owns the library, the reader and the captured warnings, so a test can reach the animation
// manager after loading and look for the message a bad document leaves. Sequence tests also need
// the root in a running scene before time is advanced.
class TestPopup : public Layer,
                  public LayoutMemberBinder,
                  public LayoutLoadListener,
                  public LayoutAnimationDelegate {
 public:
  static RefPtr<Node> create() { return RefPtr<Node>(new TestPopup()); }
  // Takes only names meant for this node. The name "wrongKind" is bound as a LayerColor on
  // purpose, although the document gives it another kind of node, so that the mismatch can be seen
  // as a logged assertion and a pointer left null.
  bool onAssignMember(Node* target, const std::string& name, Node* node) override {
    if (target != this) return false;
    LAYOUT_BIND_MEMBER(name, "layerButtons", LayerColor, layerButtons)
    LAYOUT_BIND_MEMBER(name, "icon", Sprite, icon)
    LAYOUT_BIND_MEMBER(name, "wrongKind", LayerColor, wrongKind)
    return false;
  }
  // Stores whether both members were already set when the notice came, which lets the test prove
  // the order of binding and loading afterwards.
  void onNodeLoaded(Node*) override { loadedWithMembers = layerButtons && icon; }
  void completedAnimationSequenceNamed(const std::string& name) override {
    // The frame count is added to the name, as in "Intro@29", so one comparison checks both the
    // order and the timing of the endings.
    completed.push_back(name + "@" + std::to_string(Director::getInstance().getFrameCount()));
  }

  // The bound members are plain pointers that own nothing; they are good for as long as the tree
  // under the root is held.
  LayerColor* layerButtons = nullptr;
  Sprite* icon = nullptr;
  LayerColor* wrongKind = nullptr;
  bool loadedWithMembers = false;
  std::vector<std::string> completed;
};

// Gives each test a fresh director, the fixture folders as search paths and a log that keeps
// warnings and worse.
class EngineLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // The director is one shared instance, so whatever an earlier test left in it is cleared
    // before the size is set.
    Director::getInstance().reset();
    // 640 x 960 pixels make the 320 x 480 unit screen that the expected positions are worked out
    // from.
    Director::getInstance().setFrameSize(640, 960);
    FileUtils::getInstance().addSearchPath(LUMORA_TEST_FIXTURES "/layout", true);
    FileUtils::getInstance().addSearchPath(LUMORA_TEST_FIXTURES);  // effects/ the documents name
    logs.clear();
    setLogSink([this](LogLevel level, const std::string& line) {
      if (level >= LogLevel::Warn) logs.push_back(line);
    });
  }
  void TearDown() override {
    // The sink writes into this fixture's logs, so it has to be gone before the fixture is
    // destroyed.
    setLogSink(nullptr);
    Director::getInstance().reset();
  }
  // Each call makes a new library and reader and replaces the stored ones. A test that loads twice
  // therefore reads the second time through a different reader, and reader refers to the latest
  // load.
  RefPtr<Node> load(const std::string& file) {
    library = LayoutLoaderLibrary::newDefaultLibrary();
    library->registerLoader("TestPopup", &TestPopup::create);
    reader = LayoutReader::create(library);
    return reader->readNodeGraphFromFile(file);
  }
  bool logged(const std::string& part) const {
    for (auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> logs;
  RefPtr<LayoutLoaderLibrary> library;
  RefPtr<LayoutReader> reader;
};

TEST_F(EngineLayout, BuildsBindsAndPlacesThePopup) {
  RefPtr<Node> root = load("popup.ccbi");
  auto* popup = dynamic_cast<TestPopup*>(root.get());
  ASSERT_NE(popup, nullptr) << "the root is made by the registered loader";
  ASSERT_NE(popup->layerButtons, nullptr);
  ASSERT_NE(popup->icon, nullptr);
  EXPECT_TRUE(popup->loadedWithMembers) << "load-finished comes after binding";
  EXPECT_EQ(popup->wrongKind, nullptr);
  EXPECT_TRUE(logged("assertion failed: layout member wrongKind is not a LayerColor"));
  EXPECT_TRUE(logged("LayoutReaderTest.cpp")) << "the assertion names the binding's file";
  EXPECT_TRUE(logged("unknown class 'NoSuchClass'"));

  // Percent sizes and corner positions follow the screen: 320 x 480 here.
  LayerColor* buttons = popup->layerButtons;
  EXPECT_EQ(buttons->getContentSize(), Size(320, 240));
  EXPECT_EQ(buttons->getColor(), (Color3B{10, 20, 30}));
  EXPECT_EQ(buttons->getOpacity(), 200);
  // In the 320 x 240 parent this is 10 in from the right edge and 20 down from the top: 320 - 10 =
  // 310, 240 - 20 = 220.
  EXPECT_EQ(buttons->getChildByTag(0)->getPosition(), Vec2(310, 220));
  EXPECT_EQ(buttons->getChildByTag(1)->getPosition(), Vec2(160, 60));
  EXPECT_EQ(buttons->sortedChildren().front()->getTag(), 1) << "z -1 draws first";
  // The root is 480 high, so y 475 is 5 units below the top edge.
  EXPECT_EQ(popup->icon->getPosition(), Vec2(5, 475));
  EXPECT_EQ(popup->icon->getScaleY(), 3);
}

TEST_F(EngineLayout, PlaysSequencesAndChainsToTheNext) {
  RefPtr<Scene> scene = Scene::create();
  Director::getInstance().runWithScene(scene);
  RefPtr<Node> root = load("popup.ccbi");
  auto* popup = dynamic_cast<TestPopup*>(root.get());
  ASSERT_NE(popup, nullptr);
  // The delegate is set before any time passes, or the end of Intro could go by unheard.
  reader->getAnimationManager()->setDelegate(popup);
  scene->addChild(root);
  EXPECT_EQ(reader->getAnimationManager()->getRunningSequenceName(), "Intro");
  // A quarter second is 15 of Intro's 30 frames, so a fade from 0 to 255 stands near 127.5; the
  // tolerance of 2 covers rounding.
  Director::getInstance().advance(0.25);
  EXPECT_NEAR(popup->icon->getOpacity(), 128, 2);
  EXPECT_EQ(popup->icon->getPosition(), Vec2(40, 40)) << "jumps to the first key at its time";
  Director::getInstance().advance(0.25);
  EXPECT_EQ(popup->icon->getOpacity(), 255);
  EXPECT_EQ(popup->icon->getPosition(), Vec2(60, 40));
  // This last second is 60 frames, making 90 in all. Frames count from 0, so the 30th is 29 and
  // the 90th is 89, the very frame in which Idle ends.
  Director::getInstance().advance(1.0);
  // Intro ends in frame 30 and chains to Idle, which ends 60 frames later.
  EXPECT_EQ(popup->completed, (std::vector<std::string>{"Intro@29", "Idle@89"}));
}

// One text that must be refused: name is passed to the reader as the document's name and labels a
// failure, and logPart must turn up in the log.
struct BadDocument {
  const char* name;
  const char* json;
  const char* logPart;
};

TEST_F(EngineLayout, BrokenDocumentsGiveANullRoot) {
  const BadDocument cases[] = {
      {"not json", "{\"format\": ", "bad JSON"},
      {"wrong format", R"({"format": "other", "version": 1, "root": {"class": "Layer"}})", "not a lumora-layout"},
      {"wrong version", R"({"format": "lumora-layout", "version": 2, "root": {"class": "Layer"}})",
       "not a lumora-layout"},
      {"no root", R"({"format": "lumora-layout", "version": 1})", "no root node"},
      {"unknown root class", R"({"format": "lumora-layout", "version": 1, "root": {"class": "Gadget"}})",
       "unknown class"},
      {"unregistered custom class",
       R"({"format": "lumora-layout", "version": 1, "root": {"class": "Layer", "customClass": "Nobody"}})",
       "no loader registered"},
  };
  for (const BadDocument& c : cases) {
    // Some cases expect the same message, so the log is emptied each time; otherwise an earlier
    // case could satisfy a later one.
    logs.clear();
    // No library is passed, yet the messages must still tell an unknown class from a custom class
    // that nobody registered.
    RefPtr<LayoutReader> r = LayoutReader::create(nullptr);
    EXPECT_FALSE(r->readNodeGraphFromString(c.json, c.name)) << c.name;
    EXPECT_TRUE(logged(c.logPart)) << c.name;
  }
  logs.clear();
  EXPECT_FALSE(load("no_such_layout.ccbi"));
  EXPECT_TRUE(logged("no_such_layout.ccbi"));
}

// A file is parsed once and kept; a file whose text changed is read afresh, also when it turns bad.
TEST_F(EngineLayout, AFileReadAgainAfterAnEditGivesTheEditedTree) {
  const std::string dir = testsupport::scratchDir("layout_edit", testing::TempDir());
  const std::string path = dir + "/edited.ccbi";
  const auto write = [&path](const std::string& tag) {
    // The stream is a temporary that closes at the end of the statement, so the whole text is in
    // the file before the next load.
    std::ofstream(path) << R"({"format": "lumora-layout", "version": 1, "root": {"class": "Layer", "properties": {"tag": )"
                        << tag << "}}}";
  };
  write("7");
  RefPtr<Node> first = load(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getTag(), 7);
  ASSERT_TRUE(load(path)) << "the kept document builds again";
  // Going from 7 to 12 changes the length of the file as well as its text.
  write("12");
  RefPtr<Node> edited = load(path);
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->getTag(), 12);
  std::ofstream(path) << "{\"format\": ";
  // A null root here shows that the tree of the last good text is not served in place of the
  // broken one.
  EXPECT_FALSE(load(path));
  EXPECT_TRUE(logged("bad JSON"));
}

}  // namespace

namespace {

// A child that lacks its font or picture is dropped and reported while its siblings and the root
// are still built, unlike a faulty root, which makes the whole load fail.
TEST_F(EngineLayout, LabelsComeFromTheirPropertiesAndMissingFontsAreSkipped) {
  RefPtr<Node> root = load("labels.ccbi");
  ASSERT_TRUE(root);
  auto* label = dynamic_cast<Label*>(root->getChildByTag(1));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "Level 12");
  EXPECT_EQ(label->getContentSize().width, 200) << "the dimensions set the box";
  EXPECT_EQ(root->getChildByTag(2), nullptr) << "a label whose font is missing is left out";
  EXPECT_TRUE(logged("no/such/font.fnt"));
  EXPECT_EQ(root->getChildByTag(3), nullptr);
  EXPECT_TRUE(logged("no/such/panel.png"));
}

}  // namespace

namespace {

// A root that binds a menu, its items and a button, and answers two selectors.
class TestButtons : public Layer, public LayoutMemberBinder, public LayoutSelectorResolver {
 public:
  static RefPtr<Node> create() { return RefPtr<Node>(new TestButtons()); }
  // Unlike TestPopup, this binds by name alone and does not look at the target.
  bool onAssignMember(Node* target, const std::string& name, Node* node) override {
    LAYOUT_BIND_MEMBER(name, "menu", Menu, menu)
    LAYOUT_BIND_MEMBER(name, "closeItem", MenuItemImage, closeItem)
    LAYOUT_BIND_MEMBER(name, "inertItem", MenuItemImage, inertItem)
    LAYOUT_BIND_MEMBER(name, "okButton", ControlButton, okButton)
    LAYOUT_BIND_MEMBER(name, "sparkle", ParticleSystem, sparkle)
    return false;
  }
  // An empty handler means the selector is unknown here; the test expects the reader to report
  // that by the selector's name.
  MenuHandler onResolveMenuItemSelector(Node*, const std::string& selector) override {
    // The handler captures the root itself, so it must not be called once the root is gone.
    if (selector == "onClose") return [this](Node* sender) { calls.push_back("close:" + std::to_string(sender->getTag())); };
    return {};
  }
  ControlHandler onResolveControlSelector(Node*, const std::string& selector) override {
    if (selector == "onOk")
      return [this](Node* sender, ControlEvent event) {
        // Any other event would be recorded as "ok:other", so a wrongly delivered one shows up in
        // calls instead of passing unseen.
        calls.push_back(std::string("ok:") + (event == ControlEvent::TouchUpInside ? "up-inside" : "other"));
      };
    return {};
  }
  Menu* menu = nullptr;
  MenuItemImage* closeItem = nullptr;
  MenuItemImage* inertItem = nullptr;
  ControlButton* okButton = nullptr;
  ParticleSystem* sparkle = nullptr;
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(EngineLayout, MenuItemsAndButtonsCallTheSelectorsTheirRootResolves) {
  // These steps repeat the fixture's load with another root class, because load registers
  // TestPopup alone.
  library = LayoutLoaderLibrary::newDefaultLibrary();
  library->registerLoader("TestButtons", &TestButtons::create);
  reader = LayoutReader::create(library);
  RefPtr<Node> root = reader->readNodeGraphFromFile("buttons.ccbi");
  auto* screen = dynamic_cast<TestButtons*>(root.get());
  ASSERT_NE(screen, nullptr);
  // The pointers are followed further down, so the test stops here if one was not bound.
  ASSERT_TRUE(screen->menu && screen->closeItem && screen->inertItem && screen->okButton);
  ASSERT_NE(screen->sparkle, nullptr) << "particle effects come from their plist";
  EXPECT_GT(screen->sparkle->getTotalParticles(), 0);

  EXPECT_EQ(screen->menu->getContentSize(), screen->getContentSize()) << "a menu spans its parent";
  EXPECT_EQ(screen->closeItem->getTag(), 7);
  EXPECT_EQ(screen->closeItem->getContentSize(), Size(20, 10)) << "the item takes its normal picture's size (40 x 20 px at 2x)";
  EXPECT_FALSE(screen->inertItem->isEnabled());
  EXPECT_TRUE(logged("noSuchSelector")) << "an unresolved selector is reported";
  EXPECT_TRUE(logged("missing.png")) << "a missing button background is reported";

  ControlButton* ok = screen->okButton;
  EXPECT_EQ(ok->getTitleForState(ControlState::Normal), "btn_ok");
  EXPECT_EQ(ok->getTitleForState(ControlState::Disabled), "btn_wait");
  EXPECT_EQ(ok->getTitleForState(ControlState::Highlighted), "btn_ok") << "a state without a title shows the normal one";
  EXPECT_EQ(ok->getTitleColorForState(ControlState::Normal), Color3B(255, 240, 200));
  EXPECT_EQ(ok->getContentSize(), Size(120, 40));
  // The highlighted state has a background of its own even though its title falls back to the
  // normal one.
  EXPECT_NE(ok->getBackgroundSpriteForState(ControlState::Highlighted),
            ok->getBackgroundSpriteForState(ControlState::Normal));

  screen->closeItem->activate();
  screen->inertItem->activate();
  ok->sendEvent(ControlEvent::TouchUpInside);
  // A press is sent as well to show that it adds nothing to calls.
  ok->sendEvent(ControlEvent::TouchDown);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"close:7", "ok:up-inside"}))
      << "the button's selector answers a lift inside only; the inert item does nothing";
}
