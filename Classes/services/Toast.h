// Toast: the transient message bubble — a background and a black line of text that fade in, stay and
// fade out, then remove themselves. Toasts are not queued: a second one overlaps the first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Node;
}

class Toast {
 public:
  // Where and how a toast shows (design units, seconds).
  static constexpr float kX = 160;
  static constexpr float kY = 100;
  static constexpr int kZOrder = 1000;
  static constexpr double kFadeSeconds = 0.25;
  static constexpr const char* kBackground = "title_bg.png";
  static constexpr const char* kFont = "Helvetica";
  static constexpr float kFontSize = 14;
  // The toast node's name, so screens and tests can find it.
  static constexpr const char* kNodeName = "toast";
  // The room a toast moved off a card's edge keeps to it.
  static constexpr float kCardGap = 4;

  // What was shown, for tests and tools.
  struct Shown {
    std::string text;
    double seconds;
  };

  // Adds a toast with the text to parent at z-order 1000; it removes itself after fading in, waiting
  // `seconds` and fading out. No parent shows nothing and returns null. A missing background picture or
  // font is a logged error; the toast still shows what it can. Given a popup's card (in the parent's
  // space), the toast never lies across the card's edge: see heightClearOf.
  static engine::Node* show(engine::Node* parent, const std::string& text, double seconds,
                            std::optional<engine::Rect> card = std::nullopt);
  // The height of the centre of a toast `height` tall over `card` on a screen `screenHeight` tall: its
  // usual kY when the toast lies wholly outside or inside the card there; else the nearest of just
  // below the card, inside it along its bottom and just above it that is on the screen.
  static float heightClearOf(const engine::Rect& card, float height, float screenHeight);
  // Removes a toast from its parent with clean-up (the end of its own sequence).
  static void onToastDismiss(engine::Node* node);

  // Every toast shown since the last clearRecord(), in order.
  static const std::vector<Shown>& record();
  static void clearRecord();
};

// A toast on the running scene; null when no scene runs.
engine::Node* showToast(const std::string& text, double seconds);
