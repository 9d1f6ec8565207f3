// Touch dispatcher: serving order, claims, swallowing, multi-touch fallback, handlers that
// come and go during a dispatch, node-bound listeners and the back key.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include "support/UiFixture.h"

using engine::Touch;
using engine::TouchDispatcher;
using engine::Vec2;

namespace {

using Log = std::vector<std::string>;

// Writes "name:phase" for every call; claims touches when told to.
class RecordingHandler : public engine::TargetedTouchHandler {
 public:
  // The log is held by reference and shared by several handlers in one test, so one list shows the
  // order of calls across them. The log must therefore outlive each handler.
  RecordingHandler(std::string name, bool claims, Log& log) : m_name(std::move(name)), m_claims(claims), m_log(log) {}
  bool onTouchBegan(Touch*) override {
    m_log.push_back(m_name + ":began");
    // The hook runs after the call is logged and before the claim is returned, which lets a test
    // change the dispatcher's handler list in the middle of a dispatch. The claim is still
    // returned when the hook has just unregistered this handler.
    if (onBegan) onBegan();
    return m_claims;
  }
  void onTouchMoved(Touch*) override { m_log.push_back(m_name + ":moved"); }
  void onTouchEnded(Touch*) override { m_log.push_back(m_name + ":ended"); }
  void onTouchCancelled(Touch*) override { m_log.push_back(m_name + ":cancelled"); }
  std::function<void()> onBegan;

 private:
  std::string m_name;
  bool m_claims;
  Log& m_log;
};

// One entry is logged per call, however many touches the vector holds. There is no claim to
// return: this kind of handler gets what no targeted handler has claimed.
class RecordingMultiHandler : public engine::MultiTouchHandler {
 public:
  explicit RecordingMultiHandler(Log& log, std::string name = "multi") : m_name(std::move(name)), m_log(log) {}
  void onTouchesBegan(const std::vector<Touch*>&) override { m_log.push_back(m_name + ":began"); }
  void onTouchesMoved(const std::vector<Touch*>&) override { m_log.push_back(m_name + ":moved"); }
  void onTouchesEnded(const std::vector<Touch*>&) override { m_log.push_back(m_name + ":ended"); }
  void onTouchesCancelled(const std::vector<Touch*>&) override { m_log.push_back(m_name + ":cancelled"); }

 private:
  std::string m_name;
  Log& m_log;
};

// swallows only has an effect together with claims. A handler with swallows true and claims false
// still lets the touch go on to the next one.
struct HandlerSpec {
  std::string name;
  int priority;
  bool swallows;
  bool claims;
};

struct DispatchCase {
  std::string label;
  std::vector<HandlerSpec> handlers;  // in registration order
  Log expected;                       // for one tap
};
// Shows the case by its name in test output.
inline void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.label; }

// The parameter comes in through WithParamInterface because UiFixture is already a gtest fixture,
// and TestWithParam would bring in a second Test base.
class UiTouchDispatchTable : public uitest::UiFixture, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(UiTouchDispatchTable, ServesClaimsAndFallsBackAsSpecified) {
  const DispatchCase& c = GetParam();
  Log log;
  // The dispatcher is given raw pointers, so each handler sits in its own allocation and keeps its
  // address while the vector grows. Being declared after log, the handlers are also destroyed
  // before it.
  std::vector<std::unique_ptr<RecordingHandler>> handlers;
  for (const auto& wanted : c.handlers) {
    handlers.push_back(std::make_unique<RecordingHandler>(wanted.name, wanted.claims, log));
    dispatcher().addTargetedHandler(handlers.back().get(), wanted.priority, wanted.swallows);
  }
  // Registered in every row, so a row whose expected log has no "multi" entry proves that a claim
  // kept the touch away from the fallback.
  RecordingMultiHandler multi(log);
  dispatcher().addMultiTouchHandler(&multi);

  tap({10, 10});
  EXPECT_EQ(log, c.expected);
  // The touch has to be forgotten once it ends, whether it was claimed, declined by all or met no
  // targeted handler.
  EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
}

// Each row is traced by sorting on priority, lowest number first, with ties going to the latest
// registered. In the non-swallowing row, "first" at -5 claims without swallowing, so "second" at 0
// is still asked and claims too, and both then get the end in the same order. In the popup row,
// -129 comes before -128 and 0, and its swallowing claim means neither the menu nor the screen is
// asked.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiTouchDispatchTable,
    ::testing::Values(
        DispatchCase{"LowerNumberFirst",
                     {{"a", 0, true, false}, {"b", -10, true, false}},
                     {"b:began", "a:began", "multi:began", "multi:ended"}},
        DispatchCase{"EqualPriorityLastRegisteredFirst",
                     {{"a", 5, true, false}, {"b", 5, true, false}, {"c", 5, true, false}},
                     {"c:began", "b:began", "a:began", "multi:began", "multi:ended"}},
        DispatchCase{"SwallowingClaimHidesTouchFromTheRest",
                     {{"late", 0, true, true}, {"early", -129, true, true}},
                     {"early:began", "early:ended"}},
        DispatchCase{"NonSwallowingClaimLetsLaterHandlersClaimToo",
                     {{"second", 0, true, true}, {"first", -5, false, true}},
                     {"first:began", "second:began", "first:ended", "second:ended"}},
        DispatchCase{"DeclineThenClaimOnlyClaimerGetsTheEnd",
                     {{"claimer", 0, true, true}, {"decliner", -5, true, false}},
                     {"decliner:began", "claimer:began", "claimer:ended"}},
        DispatchCase{"NobodyRegisteredMultiTouchGetsEverything", {}, {"multi:began", "multi:ended"}},
        DispatchCase{"PopupOverMenuOverScreen",
                     {{"screen", 0, true, true}, {"menu", -128, true, true}, {"popup", -129, true, true}},
                     {"popup:began", "popup:ended"}}),
    [](const auto& info) { return info.param.label; });

using UiTouchDispatcher = uitest::UiFixture;

// Three positions are fed in: (10,20), (15,20) and (15,32). The deltas are taken between
// neighbours, giving (5,0) and then (0,12), while the start stays at (10,20) for the whole touch.
TEST_F(UiTouchDispatcher, TouchCarriesStartPreviousLocationAndDelta) {
  struct Tracker : engine::TargetedTouchHandler {
    std::vector<std::pair<Vec2, Vec2>> moves;  // delta, start
    Vec2 previous, location;
    // Without this claim the moves would not be delivered here, since a targeted handler only
    // follows touches it has claimed.
    bool onTouchBegan(Touch*) override { return true; }
    // The values are copied out during the callback instead of keeping the Touch pointer, because
    // the same touch is updated by the next move.
    void onTouchMoved(Touch* t) override {
      moves.emplace_back(t->getDelta(), t->getStartLocation());
      previous = t->getPreviousLocation();
      location = t->getLocation();
    }
  } tracker;
  dispatcher().addTargetedHandler(&tracker, 0, true);
  dispatcher().touchBegan(3, {10, 20});
  dispatcher().touchMoved(3, {15, 20});
  dispatcher().touchMoved(3, {15, 32});
  ASSERT_EQ(tracker.moves.size(), 2u);
  EXPECT_EQ(tracker.moves[0].first, Vec2(5, 0));
  EXPECT_EQ(tracker.moves[1].first, Vec2(0, 12));
  EXPECT_EQ(tracker.moves[1].second, Vec2(10, 20));
  EXPECT_EQ(tracker.previous, Vec2(15, 20));
  EXPECT_EQ(tracker.location, Vec2(15, 32));
}

// A cancel follows the same route as a move or an end. With the claimer registered, multi hears
// nothing of touch 1; after the claimer is removed, touch 2 has no claimer and its whole course
// goes to multi.
TEST_F(UiTouchDispatcher, ClaimedTouchMovesGoToClaimerOnlyAndUnclaimedToMultiTouch) {
  Log log;
  RecordingHandler claimer("claimer", true, log);
  RecordingMultiHandler multi(log);
  dispatcher().addTargetedHandler(&claimer, 0, true);
  dispatcher().addMultiTouchHandler(&multi);
  dispatcher().touchBegan(1, {1, 1});
  dispatcher().touchMoved(1, {2, 2});
  dispatcher().touchCancelled(1, {2, 2});
  EXPECT_EQ(log, (Log{"claimer:began", "claimer:moved", "claimer:cancelled"}));

  log.clear();
  dispatcher().removeHandler(&claimer);
  dispatcher().touchBegan(2, {1, 1});
  dispatcher().touchMoved(2, {2, 2});
  dispatcher().touchEnded(2, {2, 2});
  EXPECT_EQ(log, (Log{"multi:began", "multi:moved", "multi:ended"}));
}

// Who owns a touch is settled when it begins. Finger 1 belongs to "a" and does not pass to multi
// when "a" is removed, although multi is registered by the time that finger lifts.
TEST_F(UiTouchDispatcher, TwoFingersAreTrackedSeparately) {
  Log log;
  RecordingHandler a("a", true, log);
  dispatcher().addTargetedHandler(&a, 0, true);
  RecordingMultiHandler multi(log);
  dispatcher().touchBegan(1, {1, 1});
  // Removing the claimer does not end its touch: finger 1 is still counted as active below, next
  // to finger 2.
  dispatcher().removeHandler(&a);
  dispatcher().addMultiTouchHandler(&multi);
  dispatcher().touchBegan(2, {5, 5});
  EXPECT_EQ(dispatcher().activeTouchCount(), 2u);
  dispatcher().touchEnded(2, {5, 5});
  dispatcher().touchEnded(1, {1, 1});  // its claimer is gone: nobody hears of it
  EXPECT_EQ(log, (Log{"a:began", "multi:began", "multi:ended"}));
  EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
}

// The multi-touch handler is there because it would be the one to hear of an unclaimed touch, so
// an empty log means the unknown id 7 was dropped and not taken for an unclaimed touch.
TEST_F(UiTouchDispatcher, MovesAndEndsOfUnknownTouchesAreIgnored) {
  Log log;
  RecordingMultiHandler multi(log);
  dispatcher().addMultiTouchHandler(&multi);
  dispatcher().touchMoved(7, {1, 1});
  dispatcher().touchEnded(7, {1, 1});
  dispatcher().touchCancelled(7, {1, 1});
  EXPECT_TRUE(log.empty());
}

// The second began arrives for id 0 with no end in between. The claimer must see the old touch
// closed with a cancel before the new one opens, so that its begans and its ends or cancels stay
// paired.
TEST_F(UiTouchDispatcher, RepeatedBeganCancelsTheOldTouchFirst) {
  Log log;
  RecordingHandler a("a", true, log);
  dispatcher().addTargetedHandler(&a, 0, true);
  dispatcher().touchBegan(0, {1, 1});
  dispatcher().touchBegan(0, {2, 2});
  dispatcher().touchEnded(0, {2, 2});
  EXPECT_EQ(log, (Log{"a:began", "a:cancelled", "a:began", "a:ended"}));
}

// Touch 0 was claimed by "a", which is gone by the time of the cancel, so it is dropped in
// silence. Touch 1 was unclaimed and is cancelled at multi. Both leave the active count, heard or
// not.
TEST_F(UiTouchDispatcher, CancelAllCancelsEveryTouchAtItsClaimer) {
  Log log;
  RecordingHandler a("a", true, log);
  RecordingMultiHandler multi(log);
  dispatcher().addTargetedHandler(&a, 0, true);
  dispatcher().touchBegan(0, {1, 1});
  dispatcher().removeHandler(&a);
  dispatcher().addMultiTouchHandler(&multi);
  dispatcher().touchBegan(1, {1, 1});
  dispatcher().cancelAll();
  EXPECT_EQ(log, (Log{"a:began", "multi:began", "multi:cancelled"}));
  EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
}

// --- handlers that come and go while a touch is being handed out ---

TEST_F(UiTouchDispatcher, HandlerRemovedDuringDispatchIsNotCalled) {
  Log log;
  // "first" declines, so "second" would be asked next if it were still registered.
  RecordingHandler first("first", false, log), second("second", true, log);
  dispatcher().addTargetedHandler(&second, 0, true);
  dispatcher().addTargetedHandler(&first, -1, true);
  // This runs inside the dispatch, before "second" has been reached. The dispatcher must check
  // that a handler is still registered right before calling it, not only when the dispatch starts.
  first.onBegan = [&] { dispatcher().removeHandler(&second); };
  tap({0, 0});
  EXPECT_EQ(log, (Log{"first:began"}));
}

// The handler returns true after it has already been taken off the list. Such a claim must not
// bring it the end of the touch.
TEST_F(UiTouchDispatcher, HandlerThatRemovesItselfWhileClaimingGetsNoEnd) {
  Log log;
  RecordingHandler self("self", true, log);
  dispatcher().addTargetedHandler(&self, 0, true);
  self.onBegan = [&] { dispatcher().removeHandler(&self); };
  tap({0, 0});
  EXPECT_EQ(log, (Log{"self:began"}));
  EXPECT_FALSE(dispatcher().isRegistered(&self));
}

TEST_F(UiTouchDispatcher, HandlerAddedDuringDispatchWaitsForTheNextTouch) {
  Log log;
  // "added" gets priority 10, behind "adder" at 0, so its place in the order still lies ahead when
  // it is registered. A dispatch that walked the live list would reach it in the same touch.
  RecordingHandler adder("adder", false, log), added("added", false, log);
  dispatcher().addTargetedHandler(&adder, 0, true);
  adder.onBegan = [&] {
    // The hook runs again on the second tap; the check keeps the handler from being registered
    // twice.
    if (!dispatcher().isRegistered(&added)) dispatcher().addTargetedHandler(&added, 10, true);
  };
  tap({0, 0});
  EXPECT_EQ(log, (Log{"adder:began"}));
  log.clear();
  tap({0, 0});
  EXPECT_EQ(log, (Log{"adder:began", "added:began"}));
}

// Nobody calls removeHandler for the victim. Its destruction alone has to take it out of the
// dispatcher, including for a dispatch already under way, and the one handler left is the killer.
TEST_F(UiTouchDispatcher, HandlerDestroyedDuringDispatchIsNeverCalled) {
  Log log;
  RecordingHandler killer("killer", false, log);
  auto victim = std::make_unique<RecordingHandler>("victim", true, log);
  dispatcher().addTargetedHandler(victim.get(), 0, true);
  dispatcher().addTargetedHandler(&killer, -1, true);
  killer.onBegan = [&] { victim.reset(); };
  tap({0, 0});
  EXPECT_EQ(log, (Log{"killer:began"}));
  EXPECT_EQ(dispatcher().targetedHandlerCount(), 1u);
}

// The same rule while a finger is down: neither a claimer nor a multi-touch handler may be called
// through its old pointer once it is destroyed, and the later moves and ends of its touch go to
// nobody.
TEST_F(UiTouchDispatcher, ClaimerDestroyedMidTouchHearsNothingMore) {
  Log log;
  auto claimer = std::make_unique<RecordingHandler>("claimer", true, log);
  auto multi = std::make_unique<RecordingMultiHandler>(log);
  dispatcher().addTargetedHandler(claimer.get(), 0, true);
  dispatcher().touchBegan(0, {0, 0});
  claimer.reset();
  dispatcher().touchMoved(0, {1, 1});
  dispatcher().touchEnded(0, {1, 1});

  dispatcher().addMultiTouchHandler(multi.get());
  dispatcher().touchBegan(1, {0, 0});
  multi.reset();
  dispatcher().touchEnded(1, {0, 0});
  EXPECT_EQ(log, (Log{"claimer:began", "multi:began"}));
  EXPECT_EQ(dispatcher().multiTouchHandlerCount(), 0u);
}

// A layer that takes touches and closes itself when one ends (a popup's close button).
class ClosingLayer : public engine::Layer, public engine::TargetedTouchHandler {
 public:
  // The counter has to outlive the layer, because the destructor writes through this pointer.
  static engine::RefPtr<ClosingLayer> create(int* destroyed) {
    engine::RefPtr<ClosingLayer> layer(new ClosingLayer());
    layer->m_destroyed = destroyed;
    return layer;
  }
  // The layer is registered only between onEnter and onExit. The base class goes first on entering
  // and last on leaving, so the registration lies within the time the base counts the layer as
  // entered.
  void onEnter() override {
    Layer::onEnter();
    engine::TouchDispatcher::getInstance().addTargetedHandler(this, -129, true);
  }
  void onExit() override {
    engine::TouchDispatcher::getInstance().removeHandler(this);
    Layer::onExit();
  }
  bool onTouchBegan(Touch*) override { return true; }
  void onTouchEnded(Touch*) override {
    // Closing runs onExit, which unregisters this layer while the dispatcher is still inside its
    // callback.
    removeFromParent();
    closedAt = getParent();  // reading a member after closing must be safe
  }
  ~ClosingLayer() override { ++*m_destroyed; }
  engine::Node* closedAt = this;

 private:
  int* m_destroyed = nullptr;
};

TEST_F(UiTouchDispatcher, LayerClosingItselfInItsOwnCallbackLivesUntilTheCallReturns) {
  int destroyed = 0;
  {
    // The test's own reference ends with this block, so the scene then holds the layer. Closing it
    // on the tap gives up that hold, and the dispatcher must keep the object alive until
    // onTouchEnded returns and release it afterwards, which the count of 1 shows.
    engine::RefPtr<ClosingLayer> popup = ClosingLayer::create(&destroyed);
    scene->addChild(popup);
  }
  ASSERT_EQ(dispatcher().targetedHandlerCount(), 1u);
  tap({5, 5});
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(dispatcher().targetedHandlerCount(), 0u);
}

// --- node-bound listeners ---

TEST_F(UiTouchDispatcher, ListenerHearsOnlyWhileItsNodeIsRunningAndVisible) {
  int began = 0;
  auto parent = engine::Node::create();
  auto node = engine::Node::create();
  parent->addChild(node);
  // The listener is bound to the child, while the test adds and hides the parent. Running and
  // visible are thus judged through the ancestors and not by the node's own flag alone.
  auto listener = engine::TouchListener::create(node);
  listener->onBegan = [&](Touch*) { ++began; return true; };
  dispatcher().addListener(listener, 0, true);

  tap({0, 0});
  EXPECT_EQ(began, 0) << "not in the running scene yet";
  scene->addChild(parent);
  tap({0, 0});
  EXPECT_EQ(began, 1);
  parent->setVisible(false);
  tap({0, 0});
  EXPECT_EQ(began, 1) << "an invisible ancestor hides the node";
  parent->setVisible(true);
  tap({0, 0});
  EXPECT_EQ(began, 2);
}

TEST_F(UiTouchDispatcher, ListenerOfDestroyedNodeIsDroppedAndNeverCalled) {
  int began = 0;
  engine::TouchListener* raw = nullptr;
  {
    auto node = engine::Node::create();
    scene->addChild(node);
    auto listener = engine::TouchListener::create(node);
    // Kept only to ask about this listener later; a raw pointer does not keep it alive.
    raw = listener.get();
    // Counts and claims in one expression: the result is above zero on each call, so each tap is
    // claimed.
    listener->onBegan = [&began](Touch*) { return ++began > 0; };
    dispatcher().addListener(listener, 0, true);
    tap({0, 0});
    // With the node out of the scene and the local references gone at the end of the block, the
    // node is destroyed. The dispatcher must not keep the listener registered after that.
    node->removeFromParent();
  }
  EXPECT_EQ(began, 1);
  tap({0, 0});
  EXPECT_EQ(began, 1);
  EXPECT_EQ(dispatcher().targetedHandlerCount(), 0u);
  EXPECT_FALSE(dispatcher().isRegistered(static_cast<engine::TargetedTouchHandler*>(raw)));
}

// No targeted handler is registered, so the tap is unclaimed and reaches the listener as a vector
// holding one touch.
TEST_F(UiTouchDispatcher, MultiTouchListenerGetsUnclaimedTouches) {
  Log log;
  auto node = engine::Node::create();
  scene->addChild(node);
  auto listener = engine::MultiTouchListener::create(node);
  listener->onBegan = [&](const std::vector<Touch*>& t) { log.push_back("began " + std::to_string(t.size())); };
  listener->onEnded = [&](const std::vector<Touch*>&) { log.push_back("ended"); };
  dispatcher().addListener(listener);
  tap({0, 0});
  EXPECT_EQ(log, (Log{"began 1", "ended"}));
}

// By the first numbers "b" at -1 would go before "a" at 0. Moving "a" to -5 must re-sort the list
// at once, without registering it again.
TEST_F(UiTouchDispatcher, SetPriorityReordersKeepingRegistrationOrder) {
  Log log;
  RecordingHandler a("a", false, log), b("b", false, log);
  dispatcher().addTargetedHandler(&a, 0, true);
  dispatcher().addTargetedHandler(&b, -1, true);
  dispatcher().setPriority(&a, -5);
  tap({0, 0});
  EXPECT_EQ(log, (Log{"a:began", "b:began"}));
}

// --- back key ---

TEST_F(UiTouchDispatcher, BackKeyAsksLastRegisteredFirstUntilOneAnswers) {
  Log log;
  // The name and the answer are captured by value because they are parameters of make and gone
  // when it returns. The log is captured by reference, as it must be shared.
  auto make = [&](std::string name, bool answers) {
    return [&log, name, answers] {
      log.push_back(name);
      return answers;
    };
  };
  dispatcher().addBackKeyHandler(make("screen", true));
  const int popup = dispatcher().addBackKeyHandler(make("popup", true));
  // Returning false passes the key on. The overlay is asked first as the latest registered, then
  // the popup answers true and the screen is not reached.
  dispatcher().addBackKeyHandler(make("overlay", false));
  dispatcher().backKeyPressed();
  EXPECT_EQ(log, (Log{"overlay", "popup"}));

  log.clear();
  // The id returned at registration is what removes a handler. The overlay still passes the key
  // on, and it now reaches the screen.
  dispatcher().removeBackKeyHandler(popup);
  dispatcher().backKeyPressed();
  EXPECT_EQ(log, (Log{"overlay", "screen"}));
}

TEST_F(UiTouchDispatcher, BackKeyOwnedByNodeCountsOnlyWhileItRuns) {
  Log log;
  dispatcher().addBackKeyHandler([&] { log.push_back("screen"); return true; });
  {
    auto popup = engine::Node::create();
    // The node given as owner ties the handler to it. The popup is the later of the two handlers,
    // so only its owner's state explains why the screen answers the first press.
    dispatcher().addBackKeyHandler([&] { log.push_back("popup"); return true; }, popup);
    dispatcher().backKeyPressed();  // not running: skipped
    scene->addChild(popup);
    dispatcher().backKeyPressed();
    popup->removeFromParent();
  }
  dispatcher().backKeyPressed();  // destroyed: dropped
  EXPECT_EQ(log, (Log{"screen", "popup", "screen"}));
}

TEST_F(UiTouchDispatcher, BackKeyHandlerMayRemoveItselfAndAddOthers) {
  Log log;
  // Declared before the handler because the lambda reads it by reference when the key is pressed,
  // by which time the returned id has been stored.
  int self = 0;
  self = dispatcher().addBackKeyHandler([&] {
    log.push_back("self");
    dispatcher().removeBackKeyHandler(self);
    // Although "self" returns false and the search goes on, a handler added during a press is not
    // asked in that press. It answers the second one, when "self" is already gone.
    dispatcher().addBackKeyHandler([&] { log.push_back("new"); return true; });
    return false;
  });
  dispatcher().backKeyPressed();
  dispatcher().backKeyPressed();
  EXPECT_EQ(log, (Log{"self", "new"}));
}

}  // namespace
