// The board on screen: pieces are drawn only inside the board's shape, the outline around it.
#include <gtest/gtest.h>

#include "board/BoardTestSupport.h"
#include "engine/Director.h"

namespace {

using boardtest::makeLevel;

class BoardRenderTest : public boardtest::BoardFixture {
 protected:
  // The colour at the centre of a cell, in design units on the screen.
  engine::Color4B cellPixel(int x, int y) const {
    const engine::Vec2 at = screen->display.bottomLayer->convertToWorldSpace(GameScene::xyToBoxPos(x, y));
    return pixelAtDesign(at.x, at.y);
  }
  void render() {
    ASSERT_TRUE(runUntilPlayable());
    engine::Director::getInstance().drawScene();
  }
};

// The fixture's colour 5 is (60, 120, 230); the outline pieces are near white.
bool isColourFive(engine::Color4B c) { return c.r == 60 && c.g == 120 && c.b == 230; }

TEST_F(BoardRenderTest, PiecesShowOnlyWhereTheBoardHasCells) {
  build(makeLevel(30, 1, 5), "columns.tmx");
  // A piece forced into a hole and one in a real cell, both of colour 5.
  screen->cells.setPiece(GameScene::cellIndex(4, 4), nullptr);
  screen->display.candyLayer->removeAllChildren();
  screen->cells.clearPieces();
  screen->addCandy(0, 4, 5, 0);
  screen->addCandy(4, 4, 5, 0);
  ASSERT_NE(screen->candyAt(0, 4), nullptr);
  render();
  EXPECT_TRUE(isColourFive(cellPixel(4, 4)));
  EXPECT_FALSE(isColourFive(cellPixel(0, 4))) << "clipped away outside the board's shape";
  EXPECT_EQ(screen->display.clipNode->getLastClipPath(), engine::ClippingNode::ClipPath::Rectangles);
}

TEST_F(BoardRenderTest, OutlineSurroundsTheCells) {
  build(makeLevel(30, 1, 5), "onecell.tmx");
  render();
  // The corner pieces are centred on the cell's corners: their inner quarter lies over the cell,
  // their outer three quarters around it.
  const engine::Vec2 corner = screen->display.bottomLayer->convertToWorldSpace({0, 0});
  const engine::Color4B outside = pixelAtDesign(corner.x - 5, corner.y - 5);
  EXPECT_GT(outside.r, 240);
  EXPECT_GT(outside.g, 240);
  const engine::Vec2 farAway = screen->display.bottomLayer->convertToWorldSpace({200, 200});
  EXPECT_LT(pixelAtDesign(farAway.x, farAway.y).r, 200) << "no outline where there are no cells";
}

}  // namespace
