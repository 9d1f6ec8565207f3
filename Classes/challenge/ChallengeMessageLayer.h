// ChallengeMessageLayer: a short message popup of the challenge mode — one text and its buttons.
//
// When the layout has loaded the text reads "level_up_limit" with the level the mode opens at;
// when the popup comes on screen the message it was created with (if any) takes its place.
#pragma once

#include <string>

#include "engine/Label.h"
#include "popups/PopupLayer.h"

class ChallengeMessageLayer : public PopupLayer {
 public:
  static constexpr int kOpensAfterLevel = 50;

  const std::string& getMessage() const { return m_message; }
  engine::Label* getContentLabel() const { return lbContent.get(); }

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  ChallengeMessageLayer() = default;

  // Reads the layout of a message popup and keeps a copy of its text.
  template <typename T>
  static engine::RefPtr<T> readMessage(const char* registrationName, const std::string& text) {
    engine::RefPtr<T> popup = readPopup<T>(registrationName);
    if (popup) popup->m_message = text;
    return popup;
  }

  void onLayoutLoaded() override;
  void onShown() override;

 private:
  std::string m_message;
  engine::RefPtr<engine::Label> lbContent;
};
