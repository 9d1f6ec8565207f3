// PauseLayer: the switches are stored at once; the popup keeps no state of its own.
#include "popups/PauseLayer.h"

#include "board/GameScene.h"
#include "challenge/UpLevelLayer.h"
#include "coins/EditBoxDialog.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "popups/HelpLayer.h"
#include "progress/GameData.h"
#include "screens/LevelLayer.h"
#include "screens/MainScene.h"
#include "services/LocalizedText.h"
#include "services/OnlineParams.h"
#include "services/Sounds.h"

using engine::Node;
using engine::RefPtr;

namespace {
// The invite-code dialog opens over the settings popup's parent at this z-order.
constexpr int kCodeDialogDepth = 50;
}  // namespace

// Runs the settings popup over several screens and lets its parent decide what differs between
// them. The switches flip a value in GameData and then redraw all buttons from the stored values,
// so picture and setting can't drift apart. The parent's type picks the music, the way back and
// whether the invite-code button appears. Help and the code dialog take the popup's place under
// the same parent, so the parent is fetched before closing.
RefPtr<PauseLayer> PauseLayer::getLayer() { return readPopup<PauseLayer>(kRegistrationName); }

bool PauseLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "lbSound", engine::Label, lbSound)
  LAYOUT_BIND_MEMBER(memberName, "lbMusic", engine::Label, lbMusic)
  LAYOUT_BIND_MEMBER(memberName, "lbNotify", engine::Label, lbNotify)
  LAYOUT_BIND_MEMBER(memberName, "lbSoundOnOff", engine::Label, lbSoundOnOff)
  LAYOUT_BIND_MEMBER(memberName, "lbMusicOnOff", engine::Label, lbMusicOnOff)
  LAYOUT_BIND_MEMBER(memberName, "lbNotifyOnOff", engine::Label, lbNotifyOnOff)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void PauseLayer::onLayoutLoaded() {
  if (lbTitle) lbTitle->setString(LocalizedText("game_setting"));
  if (lbSound) lbSound->setString(LocalizedText("game_sound"));
  if (lbMusic) lbMusic->setString(LocalizedText("game_music"));
  if (lbNotify) lbNotify->setString(LocalizedText("game_notify"));
  updateToggleButtons();
}

void PauseLayer::updateToggleButtons() {
  GameData* data = GameData::getInstance();
  // One row per switch ties together its button tag, stored value and marker; a new switch needs a
  // row here and a case in onMarkerFor.
  const struct {
    int tag;
    bool on;
    engine::Label* marker;
  } switches[] = {{kMusic, data->isMusicOn(), lbMusicOnOff.get()},
                  {kSound, data->isSoundOn(), lbSoundOnOff.get()},
                  {kNotify, data->isNotify(), lbNotifyOnOff.get()}};
  for (const auto& s : switches) {
    const char* picture = s.on ? "images/toggle_on.png" : "images/toggle_off.png";
    if (engine::ControlButton* button = getButtonByTag(s.tag)) {
      button->setBackgroundSpriteFrameNameForState(picture, engine::ControlState::Normal);
      // The pressed state gets the same picture, so a finger on the button doesn't show the
      // opposite setting.
      button->setBackgroundSpriteFrameNameForState(picture, engine::ControlState::Highlighted);
    }
    if (s.marker) {
      // The marker only ever says "on"; for a switch that is off it is hidden, not reworded.
      s.marker->setVisible(s.on);
      s.marker->setString(LocalizedText("game_check_on"));
    }
  }
}

engine::Label* PauseLayer::onMarkerFor(int tag) const {
  switch (tag) {
    case kMusic: return lbMusicOnOff.get();
    case kSound: return lbSoundOnOff.get();
    case kNotify: return lbNotifyOnOff.get();
    default: return nullptr;
  }
}

void PauseLayer::onShown() {
  engine::ControlButton* code = getButtonByTag(kCode);
  // Hidden first on every screen, then shown again only over the main menu when the online
  // parameter is exactly "1". There it replaces the back button, which would otherwise quit the
  // game.
  if (code) code->setVisible(false);
  if (dynamic_cast<MainScene*>(getParent()) && OnlineParams::getConfigParams("showCode") == "1") {
    if (code) code->setVisible(true);
    if (engine::ControlButton* back = getButtonByTag(kBack)) back->setVisible(false);
  }
}

void PauseLayer::goBack() {
  // Both stay alive until the way back has run: closing drops the parent's reference to the popup,
  // and the way back may take the parent off the screen.
  RefPtr<Node> parent(getParent());
  RefPtr<PauseLayer> self(this);
  close();
  // The order of tests matters only for the last branch, which takes every parent not named before
  // it, a null one included.
  if (auto* game = dynamic_cast<GameScene*>(parent.get())) {
    // The game screen handles its own way back, so no scene is replaced here.
    game->onBack();
  } else if (dynamic_cast<MainScene*>(parent.get())) {
    // There is nothing behind the main menu, so going back ends the application.
    engine::Director::getInstance().end();
  } else if (dynamic_cast<UpLevelLayer*>(parent.get())) {
    engine::Director::getInstance().replaceScene(LevelLayer::scene());
  } else {
    // Over the level map the way back is the main menu.
    engine::Director::getInstance().replaceScene(MainScene::scene());
  }
}

void PauseLayer::onButtonTag(int tag, Node*) {
  GameData* data = GameData::getInstance();
  switch (tag) {
    case kClose:
      close();
      break;
    case kBack:
      goBack();
      break;
    case kHelp:
      // Without a parent there is nowhere to put the help, and the settings stay open.
      if (Node* parent = getParent()) {
        RefPtr<PauseLayer> self(this);
        // In the settings' place: on the game screen that is above the top bar and the boosters.
        if (RefPtr<HelpLayer> help = HelpLayer::getLayer()) parent->addChild(help, getLocalZOrder());
        // Closes even if the help could not be loaded. It comes last because both the parent and
        // the z-order are read from the attached popup.
        close();
      }
      break;
    case kMusic:
      // The new value is stored first and read back below, so the music follows the setting as
      // stored. Over the game screen the level's tune starts, elsewhere the menu's.
      data->setMusicOn(!data->isMusicOn());
      if (data->isMusicOn())
        playMusic(dynamic_cast<GameScene*>(getParent()) ? "sounds/bg2.mp3" : "sounds/bg1.mp3", true);
      else
        engine::Audio::getInstance().stopMusic();
      updateToggleButtons();
      break;
    case kSound:
      // Nothing needs stopping or starting here, unlike with the music; only the stored value and
      // the buttons change.
      data->setSoundOn(!data->isSoundOn());
      updateToggleButtons();
      break;
    case kNotify:
      data->setNotify(!data->isNotify());
      updateToggleButtons();
      break;
    case kCode:
      if (Node* parent = getParent()) {
        RefPtr<PauseLayer> self(this);
        // The dialog gets a fixed depth instead of the popup's own, and the settings close whether
        // or not it could be loaded.
        if (RefPtr<EditBoxDialog> dialog = EditBoxDialog::getLayer()) parent->addChild(dialog, kCodeDialogDepth);
        close();
      }
      break;
    default:
      break;
  }
}
