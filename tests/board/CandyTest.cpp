// Candy: pictures by type and power, predicates, overlays, the time-bomb count and the cell index.
#include <gtest/gtest.h>

#include <ostream>

#include "board/BoardTestSupport.h"
#include "board/Candy.h"
#include "engine/SpriteFrame.h"

namespace {

// Checks pieces from the outside: the frame name chosen for a type and power, the answers of the
// predicates, and the live node with its overlays, label and removal. The first two are tables run
// as parameterized suites, while the node tests build pieces one by one. Tests that create pieces
// run on BoardFixture and load share/candy.plist in SetUp, because creation depends on a picture.
// The `name` field becomes part of the test name, so it must be unique within its table and hold
// only letters, digits or underscores.
struct PictureCase {
  const char* name;
  int type, power;
  const char* picture;  // "" for none
};
// GoogleTest finds this overload by the argument's namespace and prints the case name in place of
// the struct's raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// No board fixture is needed: getSpriteName is static and is compared as text, without loading a
// frame.
class CandyPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(CandyPictureTest, NamesTheFrameOfTypeAndPower) {
  EXPECT_EQ(Candy::getSpriteName(GetParam().type, GetParam().power), GetParam().picture);
}

// For colours the power picks the suffix: type 5 with power 3 gives "candy5_s.png", with power 4
// "candy5_h.png". Power 2 drops the colour and gives "candy8.png", while a lock such as 103 keeps
// the plain picture. Some types decide alone, so type 11 stays "xr.png" even with power 4. Type
// 109 does look at power: 20 gives the sleeping picture, -2 the awake one.
INSTANTIATE_TEST_SUITE_P(
    Pictures, CandyPictureTest,
    ::testing::Values(PictureCase{"PlainColour3", 3, 0, "candy3.png"}, PictureCase{"ColourBombAnyColour", 3, 2, "candy8.png"},
                      PictureCase{"FruitIgnoresPower", 11, 4, "xr.png"}, PictureCase{"FruitB", 12, 0, "cm.png"},
                      PictureCase{"SleepingDog", 109, 20, "dog_sleep.png"}, PictureCase{"AwakeDog", 109, -2, "dog.png"},
                      PictureCase{"NoPictureFor108", 108, -2, ""}, PictureCase{"UnknownPower", 3, 5, ""},
                      PictureCase{"ColumnStripe", 5, 3, "candy5_s.png"}, PictureCase{"RowStripe", 5, 4, "candy5_h.png"},
                      PictureCase{"Bomb", 2, 1, "candy2_bz.png"}, PictureCase{"TimeBomb", 6, 7, "candy6_dl.png"},
                      PictureCase{"LockedShowsPlain", 4, 103, "candy4.png"}, PictureCase{"Bonus", 1, -1, "candy1.png"},
                      PictureCase{"AwardDrop", 1, 11, "zhenzi.png"}, PictureCase{"MovableBlocker", 99, 0, "k_wx.png"},
                      PictureCase{"BlockerFiveLayers", 104, -2, "k_nl_4.png"}, PictureCase{"Chocolate", 106, -2, "K_qkl.png"},
                      PictureCase{"ChocolateMachine", 107, -2, "qiaokeliji.png"}, PictureCase{"Machine", 110, -2, "machine.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// The table fills these fields by position, and the five flags share one type, so swapping two of
// them compiles and silently changes what the rows mean.
struct PredicateCase {
  const char* name;
  int type, power;
  bool canMove, basic, transport, powerPop, removable;
};
void PrintTo(const PredicateCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from BoardFixture.
class CandyPredicateTest : public boardtest::BoardFixture, public ::testing::WithParamInterface<PredicateCase> {
 protected:
  void SetUp() override {
    // The base must run first: it sets the paths the plist is found by and empties the frame
    // cache, which would throw away frames loaded earlier.
    BoardFixture::SetUp();
    ASSERT_GT(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("share/candy.plist"), 0u);
  }
};

TEST_P(CandyPredicateTest, AnswersAsTheTablesSay) {
  const PredicateCase& c = GetParam();
  engine::RefPtr<Candy> candy = Candy::create(c.type, c.power);
  ASSERT_TRUE(candy);
  // Asking through a const pointer also makes the test fail to compile if a predicate stops being
  // const.
  const Candy* probe = candy.get();
  EXPECT_EQ(probe->canMove(), c.canMove);
  EXPECT_EQ(probe->isBasicType(), c.basic);
  EXPECT_EQ(probe->isTransportType(), c.transport);
  EXPECT_EQ(probe->canBePowerPop(), c.powerPop);
  EXPECT_EQ(probe->canRemove(), c.removable);
}

// Rows are best read against "Plain". A lock changes only canMove, and the bonus power -1 changes
// only canRemove. Fruit can move and be removed but is no basic type and withstands a power pop;
// the layered blocker is the reverse on moving and popping, fixed in place yet open to both pop
// and removal.
INSTANTIATE_TEST_SUITE_P(
    Predicates, CandyPredicateTest,
    ::testing::Values(PredicateCase{"Plain", 2, 0, true, true, false, true, true},
                      PredicateCase{"LockedCannotMoveButGoes", 2, 101, false, true, false, true, true},
                      PredicateCase{"DoubleLock", 2, 103, false, true, false, true, true},
                      PredicateCase{"BonusIsNotRemovedDirectly", 2, -1, true, true, false, true, false},
                      PredicateCase{"FruitMovesOnly", 11, -2, true, false, true, false, true},
                      PredicateCase{"MovableBlocker", 99, 0, true, false, false, true, true},
                      PredicateCase{"LayeredBlocker", 102, -2, false, false, false, true, true},
                      PredicateCase{"ChocolateMachineIsNone", 107, -2, false, false, false, false, false},
                      PredicateCase{"Dog", 109, -2, false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class CandyNodeTest : public boardtest::BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    ASSERT_GT(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("share/candy.plist"), 0u);
  }
};

// The two refused pairs are ones for which the picture table expects an empty name. On a new plain
// piece, -1 in hintSlot and countDown means that neither is set.
TEST_F(CandyNodeTest, CreationFailsWithoutAPictureAndCentresTheAnchor) {
  EXPECT_FALSE(Candy::create(3, 5));
  EXPECT_FALSE(Candy::create(108, -2));
  engine::RefPtr<Candy> candy = Candy::create(3, 0);
  ASSERT_TRUE(candy);
  EXPECT_EQ(candy->getAnchorPoint().x, 0.5f);
  EXPECT_EQ(candy->getAnchorPoint().y, 0.5f);
  EXPECT_EQ(candy->getChildrenCount(), 0u);
  EXPECT_EQ(candy->hintSlot, -1);
  EXPECT_EQ(candy->countDown, -1);
}

TEST_F(CandyNodeTest, LockAndBonusPowersCarryOneCentredOverlay) {
  // Power 103 is the double lock, yet it too adds a single child, not two.
  for (int power : {-1, 101, 102, 103}) {
    engine::RefPtr<Candy> candy = Candy::create(4, power);
    ASSERT_TRUE(candy) << power;
    ASSERT_EQ(candy->getChildrenCount(), 1u) << power;
    const engine::Node* overlay = candy->getChildren()[0].get();
    // A child's position is measured from its parent's lower left corner, so the centre is half
    // the content size rather than zero.
    EXPECT_EQ(overlay->getPosition().x, candy->getContentSize().width / 2);
    EXPECT_EQ(overlay->getPosition().y, candy->getContentSize().height / 2);
  }
}

// The steps build on one another: lock 103 becomes lock 101, then a stripe, then normal. The
// leftover overlay from the lock is what gives setToNormal something to remove.
TEST_F(CandyNodeTest, SetTypeReplacesOverlaysOnlyForOverlayPowers) {
  engine::RefPtr<Candy> candy = Candy::create(2, 103);
  ASSERT_TRUE(candy);
  candy->setType(2, 101);  // the second lock goes, one overlay stays
  EXPECT_EQ(candy->getChildrenCount(), 1u);
  EXPECT_EQ(candy->power, 101);
  candy->setType(2, 3);  // a stripe: children are left as they are
  EXPECT_EQ(candy->getChildrenCount(), 1u);
  EXPECT_EQ(candy->getSpriteFrame(), engine::SpriteFrameCache::getInstance().getSpriteFrameByName("candy2_s.png"));
  candy->setToNormal();
  EXPECT_EQ(candy->getChildrenCount(), 0u);
  EXPECT_EQ(candy->power, 0);
  // setToNormal clears the children and the power but not the picture, so the stripe frame is
  // still shown while power is 0. A caller that wants the plain picture has to set it separately.
  EXPECT_EQ(candy->getSpriteFrame(), engine::SpriteFrameCache::getInstance().getSpriteFrameByName("candy2_s.png"));
}

TEST_F(CandyNodeTest, CountDownShowsOnlyOnTimeBombs) {
  engine::RefPtr<Candy> bomb = Candy::create(5, Power::kTimeBomb);
  ASSERT_TRUE(bomb);
  bomb->setCountDown(4);
  ASSERT_NE(bomb->countDownLabel, nullptr);
  EXPECT_EQ(bomb->countDownLabel->getString(), "4");
  bomb->setCountDown(3);
  EXPECT_EQ(bomb->countDownLabel->getString(), "3");
  // Two calls leave one child: the second count changes the existing label's text instead of
  // adding another label.
  EXPECT_EQ(bomb->getChildrenCount(), 1u);

  engine::RefPtr<Candy> plain = Candy::create(5, 0);
  plain->setCountDown(4);
  // The number is stored for other powers too; only the label is left out.
  EXPECT_EQ(plain->getCountDown(), 4);
  EXPECT_EQ(plain->countDownLabel, nullptr);
  EXPECT_EQ(plain->getChildrenCount(), 0u);
}

TEST_F(CandyNodeTest, CellIndexIsColumnMajor) {
  engine::RefPtr<Candy> candy = Candy::create(1, 0);
  candy->boardPos = {2, 5};
  EXPECT_EQ(candy->getX(), 2);
  EXPECT_EQ(candy->getY(), 5);
  // Index is x * 9 + y, here 2 * 9 + 5 = 23. Swapping the axes would give 5 * 9 + 2 = 47, so
  // unequal coordinates are needed to tell the two apart.
  EXPECT_EQ(candy->getIdx(), 23);
}

// remove() works over time, so the piece is looked at twice: 0.2 s in it is smaller but still
// attached, and by 0.4 s it has left its parent. A change to the length of the shrinking must keep
// its end between those two moments or move them.
TEST_F(CandyNodeTest, RemoveShrinksAwayAndLeavesItsParent) {
  engine::RefPtr<engine::Node> parent = engine::Node::create();
  engine::RefPtr<Candy> candy = Candy::create(1, 0);
  parent->addChild(candy.get());
  engine::Director::getInstance().runWithScene(engine::Scene::create().get());
  engine::Director::getInstance().getRunningScene();
  engine::Director::getInstance().advance(0.05);
  engine::Director::getInstance().getRunningScene()->addChild(parent.get());
  candy->remove();
  engine::Director::getInstance().advance(0.2);
  EXPECT_EQ(candy->getParent(), parent.get());
  EXPECT_LT(candy->getScale(), 1.0f);
  engine::Director::getInstance().advance(0.2);
  // The test's own reference keeps the piece alive after the parent lets go, so it can still be
  // asked for its parent.
  EXPECT_EQ(candy->getParent(), nullptr);
}

}  // namespace
