// Toast: the bubble on the running scene — placement, fades, self-removal, overlapping, the record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "progress/ProgressTestSupport.h"
#include "services/Toast.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Director;
using engine::Node;

class ToastTest : public testsupport::HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    savedRoot = files().getAssetRoot();
    savedPaths = files().getSearchPaths();
    files().setAssetRoot(progress_test::fixture("assets"));
    files().setSearchPaths({"images/"});
    Toast::clearRecord();
    scene = engine::Scene::create();
    Director::getInstance().runWithScene(scene.get());
    advance(1.0 / 60);
  }
  void TearDown() override {
    scene = nullptr;
    Toast::clearRecord();
    files().setAssetRoot(savedRoot);
    files().setSearchPaths(savedPaths);
    HeadlessFixture::TearDown();
  }
  static engine::FileUtils& files() { return engine::FileUtils::getInstance(); }
  static void advance(double seconds) { Director::getInstance().advance(seconds); }
  size_t toastsOnScene() const {
    size_t n = 0;
    for (const auto& child : scene->getChildren()) n += child->getName() == Toast::kNodeName;
    return n;
  }

  engine::RefPtr<engine::Scene> scene;
  std::string savedRoot;
  std::vector<std::string> savedPaths;
};

TEST_F(ToastTest, ShowsCentredAtTheBottomFadesAndRemovesItself) {
  Node* toast = showToast("Checked in: 25 coins", 2.0);
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->getParent(), scene.get());
  EXPECT_EQ(toast->getLocalZOrder(), Toast::kZOrder);
  EXPECT_FLOAT_EQ(toast->getPosition().x, 160);
  EXPECT_FLOAT_EQ(toast->getPosition().y, 100);
  ASSERT_EQ(toast->getChildrenCount(), 2u);  // background and text
  auto* label = dynamic_cast<engine::Label*>(toast->getChildren()[1].get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "Checked in: 25 coins");
  EXPECT_EQ(label->getTextColor(), engine::Color3B::black());
  EXPECT_FLOAT_EQ(label->getFontSize(), Toast::kFontSize);
  EXPECT_EQ(toast->getOpacity(), 0);

  advance(0.25);
  EXPECT_EQ(toast->getOpacity(), 255);
  advance(1.0 / 60);
  if (const char* out = std::getenv("LUMORA_TOAST_SHOT")) surface->screenshot(out);
  // The pale background shows around the text, at the toast's place.
  const engine::Color4B rim = pixelAtDesign(160 - 55, 100);
  EXPECT_GT(rim.r, 200);
  EXPECT_GT(rim.g, 200);

  advance(2.0);
  EXPECT_EQ(toastsOnScene(), 1u);  // still fading out
  advance(0.25 + 2.0 / 60);
  EXPECT_EQ(toastsOnScene(), 0u);
  ASSERT_EQ(Toast::record().size(), 1u);
  EXPECT_EQ(Toast::record()[0].text, "Checked in: 25 coins");
  EXPECT_DOUBLE_EQ(Toast::record()[0].seconds, 2.0);
}

TEST_F(ToastTest, ASecondToastOverlapsTheFirstInsteadOfWaiting) {
  showToast("first", 1.0);
  advance(0.5);
  showToast("second", 1.0);
  EXPECT_EQ(toastsOnScene(), 2u);
  advance(1.0 + 2.0 / 60);  // the first is gone at 1.5 s, the second stays until 2.0 s
  EXPECT_EQ(toastsOnScene(), 1u);
  advance(0.5);
  EXPECT_EQ(toastsOnScene(), 0u);
  ASSERT_EQ(Toast::record().size(), 2u);
  EXPECT_EQ(Toast::record()[1].text, "second");
}

// Over a popup a toast lies wholly outside its card or wholly inside it, never across its edge.
struct CardCase {
  const char* name;
  float cardLow, cardHigh;
  float centre;  // where the 36-unit toast goes on the 480-unit screen
};
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class ToastOverACard : public testing::TestWithParam<CardCase> {};

TEST_P(ToastOverACard, KeepsOffTheCardsEdge) {
  const CardCase& c = GetParam();
  const engine::Rect card(16, c.cardLow, 288, c.cardHigh - c.cardLow);
  EXPECT_FLOAT_EQ(Toast::heightClearOf(card, 36, 480), c.centre);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, ToastOverACard,
    testing::Values(CardCase{"CardHigherUp", 155, 420, 100},       // the usual place is clear
                    CardCase{"TallCardHoldsIt", 50, 430, 100},     // wholly inside at the usual place
                    CardCase{"BottomEdgeAcross", 110, 370, 88},    // just below the card
                    CardCase{"EdgeJustAbove", 95, 400, 117},       // inside along the bottom is nearer
                    CardCase{"LowSmallCard", 20, 110, 132},        // no room below: above it
                    CardCase{"CardAtTheBottom", 0, 110, 132}),     // above is nearer than inside
    [](const testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

TEST_F(ToastTest, NothingToShowOnShowsNothing) {
  EXPECT_EQ(Toast::show(nullptr, "lost", 1.0), nullptr);
  EXPECT_TRUE(Toast::record().empty());
}

TEST_F(ToastTest, AMissingBackgroundStillShowsTheText) {
  files().setSearchPaths({});
  progress_test::LogCapture errors(engine::LogLevel::Error);
  Node* toast = showToast("no picture", 1.0);
  ASSERT_NE(toast, nullptr);
  ASSERT_EQ(toast->getChildrenCount(), 1u);
  EXPECT_NE(dynamic_cast<engine::Label*>(toast->getChildren()[0].get()), nullptr);
  EXPECT_TRUE(errors.mentions("title_bg.png")) << errors.all();
}

}  // namespace
