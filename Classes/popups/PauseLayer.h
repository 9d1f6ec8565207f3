// PauseLayer: the settings popup — music, sound and reminder switches, help, and a way back
// whose meaning depends on the screen beneath.
#pragma once

#include "engine/Label.h"
#include "popups/PopupLayer.h"

class PauseLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "GameSetting";
  enum Tag { kClose = 0, kBack = 1, kHelp = 2, kMusic = 3, kSound = 4, kNotify = 5, kCode = 6 };

  static engine::RefPtr<PauseLayer> getLayer();

  // Shows each switch as stored: its button's picture and its on-marker.
  void updateToggleButtons();

  // The on-marker of a switch button's tag (null for other tags).
  engine::Label* onMarkerFor(int tag) const;

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  void onLayoutLoaded() override;
  void onShown() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<PauseLayer>;
  PauseLayer() = default;
  void goBack();

  engine::RefPtr<engine::Label> lbSound, lbMusic, lbNotify;
  engine::RefPtr<engine::Label> lbSoundOnOff, lbMusicOnOff, lbNotifyOnOff;
};
