// Toast: the transient message bubble — a background and a black line of text that fade in, stay and
// fade out, then remove themselves. Toasts are not queued: a second one overlaps the first.
#pragma once

#include <string>
#include <vector>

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

  // What was shown, for tests and tools.
  struct Shown {
    std::string text;
    double seconds;
  };

  // Adds a toast with the text to parent at z-order 1000; it removes itself after fading in, waiting
  // `seconds` and fading out. No parent shows nothing and returns null. A missing background picture or
  // font is a logged error; the toast still shows what it can.
  static engine::Node* show(engine::Node* parent, const std::string& text, double seconds);
  // Removes a toast from its parent with clean-up (the end of its own sequence).
  static void onToastDismiss(engine::Node* node);

  // Every toast shown since the last clearRecord(), in order.
  static const std::vector<Shown>& record();
  static void clearRecord();
};

// A toast on the running scene; null when no scene runs.
engine::Node* showToast(const std::string& text, double seconds);
