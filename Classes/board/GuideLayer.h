// GuideLayer: the tutorial overlay of the game screen.
//
// The screen is darkened except for a window of board cells, a hand shows the swap to make and a
// text box explains it. While a step with a hand shows, only touches inside the window reach the
// board; a step without a hand is closed by a tap anywhere. The board's end of turn shows the next
// step (next); taking a move hides the overlay while it resolves (hide).
#pragma once

#include <optional>

#include "board/GuidePlacement.h"
#include "board/GuideTable.h"
#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

class GuideLayer : public engine::Layer, public engine::TargetedTouchHandler {
 public:
  // Served ahead of the game screen and of the booster bar's buttons.
  static constexpr int kTouchPriority = -129;
  static constexpr int kMaxSteps = GuideTable::kStepsPerGuide;
  static constexpr int kDarkOpacity = 200;
  static constexpr float kHandMoveSeconds = 1;
  static constexpr float kHandPauseSeconds = 1;

  // The guide for `id` (a level number, or 1001..1003 for the boosters) over a board whose cell
  // (0, 0) has its lower-left corner at boardOrigin on the screen, drawn at `scale` with cells of
  // itemSize units. Its text box keeps to betweenBars (the screen's height between the booster bar
  // and the top bar) and clear of the window. Shows its first step at once, or ends at once when it
  // has none.
  static engine::RefPtr<GuideLayer> create(int id, float scale, engine::Vec2 boardOrigin, float itemSize,
                                           guideplacement::Span betweenBars);

  // Shows the next step, or ends the guide (hidden, no more touches, inactive).
  void next();
  // Makes the overlay invisible while a move resolves; the next step shows it again.
  void hide();
  // The screen position of the lower-left corner of board cell (x, y).
  engine::Vec2 xyToBoxPos(int x, int y) const;

  bool isActive() const { return active; }
  int getStep() const { return step; }
  const std::optional<GuideItem>& getCurrent() const { return current; }
  // The clear window of the step on screen in screen units (empty when it has none).
  engine::Rect windowRect() const;
  // Where the hand starts and ends its move on the step on screen (screen units).
  engine::Vec2 handStart() const;
  engine::Vec2 handEnd() const;

  void onEnter() override;
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onTouchCancelled(engine::Touch* touch) override;

  // --- the state of the guide ---
  int guideIndex = 0;  // guide id - 1
  int step = 0;        // steps shown so far
  bool active = true;
  std::optional<GuideItem> current;
  float scale = 1;
  engine::Vec2 boardOrigin;
  float itemSize = 35;
  guideplacement::Span betweenBars;

  // --- its nodes (children of this layer) ---
  engine::ClippingNode* darkening = nullptr;
  engine::Sprite* hand = nullptr;
  engine::Sprite* textBox = nullptr;
  engine::Label* textLabel = nullptr;
  engine::Sprite* picture = nullptr;
  engine::Node* continueTip = nullptr;

 protected:
  GuideLayer() = default;

 private:
  bool init(int id, float scale, engine::Vec2 boardOrigin, float itemSize, guideplacement::Span betweenBars);
  // The guide's parts, made once by init: the darkening with its window, the hand, the text box
  // (false, logged, when its picture is missing) and the continue tip.
  void addDarkening(engine::Size screen);
  void addHand();
  bool addTextBox();
  void addContinueTip(engine::Size screen);
  void end();
  void startTouches();
  void stopTouches();
  void showHand(const GuideItem& item);
  void showWindow(const GuideItem& item);
  void showText(const GuideItem& item);
  void placeBox(const GuideItem& item);
  // The cell to the right of (x, y) for hand state 1, above it for 2.
  engine::Vec2 handPoint(int x, int y) const;

  void releaseTap();

  bool m_touching = false;
  bool m_tapHeld = false;         // a tap on a text step has not lifted yet
  bool m_stopWhenLifted = false;  // the guide ended under that tap
};
