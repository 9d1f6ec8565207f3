// GameScreenAssets: the game screen's preload list. A file the board's code names (an effect, a
// banner) belongs here too, or its first use reads it in the middle of play.
#include "board/GameScreenAssets.h"

#include "challenge/GameFailUpLayer.h"
#include "challenge/GameWinUpLayer.h"
#include "popups/GameBackLayer.h"
#include "popups/GameFailLayer.h"
#include "popups/GameWinLayer.h"
#include "services/LocalizedText.h"
#include "services/OnlineParams.h"

engine::AssetList gameScreenAssets(bool challengeMode) {
  engine::AssetList assets;
  assets.spriteSheets = {"share/candy.plist", "share/lj.plist", "share/tileTip.plist"};
  assets.particleFiles = {
      "share/particle/bzbase.plist",           "share/particle/hengbaozha.plist",
      "share/particle/shubaozha.plist",        "share/particle/hengbaozha2.plist",
      "share/particle/shubaozha2.plist",       "share/particle/baozhuangbaozha1.plist",
      "share/particle/baozhuangbaozha2.plist", "share/particle/caiseguanghuan.plist",
      "share/particle/shengyukuang.plist",     "share/particle/shanliang.plist",
  };
  // The finish and end-bonus banners, the won popup's lit star and the continue offer's met goal.
  assets.pictures = {"images/bg_banner_win.png", "images/bg_banner_fail.png", "images/bg_banner_award.png",
                     "images/dxx2.png", "images/icon_checked.png"};
  assets.bitmapFonts = {"font_banner_finish.fnt", "font/font_banner_small.fnt"};
  // The music, the moves' and effects' sounds, the praise voices and the popups' clicks and stars.
  assets.sounds = {"sounds/bg2.mp3",      "sounds/win.wav",        "sounds/fail.wav",       "sounds/swap_error.wav",
                   "sounds/drop.wav",     "sounds/pop1.wav",       "sounds/pop2.wav",       "sounds/pop3.wav",
                   "sounds/pop4.wav",     "sounds/pop5.wav",       "sounds/teshu_candy.wav", "sounds/bz.wav",
                   "sounds/cs.wav",       "sounds/bomb.mp3",       "sounds/tiao.wav",       "sounds/achieve.wav",
                   "sounds/xr_down.wav",  "sounds/button_click.wav", "sounds/star.wav",     "sounds/s_sweet.wav",
                   "sounds/s_tasty.wav",  "sounds/s_divine.wav",   "sounds/s_delicious.wav"};
  assets.layouts = {
      PopupLayer::layoutFile(GameBackLayer::kRegistrationName),
      PopupLayer::layoutFile(challengeMode ? GameWinUpLayer::kRegistrationName : GameWinLayer::kRegistrationName),
      PopupLayer::layoutFile(challengeMode ? GameFailUpLayer::kRegistrationName : GameFailLayer::kRegistrationName),
  };
  assets.characters = AllLocalizedTexts() + "0123456789";
  // A popup shows its layout's texts in the player's language: the button titles and captions are
  // keys of the language's texts, laid out here as they will be shown.
  for (const std::string& layout : assets.layouts) {
    for (const engine::AssetList::Text& text : engine::assetsNamedByLayout(layout).texts)
      assets.texts.push_back({text.font, text.width, LocalizedText(text.text)});
  }
  return assets;
}

void preloadGameScreen(bool challengeMode) {
  engine::preload(gameScreenAssets(challengeMode));
  OnlineParams::values();
}
