// Fuzz target: an AngelCode BMFont text file read into a bitmap font and a label of it laid out
// and drawn. Its page pictures are found beside it (the game's font pages).
#include "FuzzSupport.h"
#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  static const bool ready = [] {
    for (const char* page : {"assets/share/prim30_0.png", "assets/font_banner_finish_0.png", "assets/font/font_banner_small_0.png",
                             "assets/font/font_bomb_0.png", "tests/fixtures/labels/tiny.png"}) {
      const std::string name(page);
      fuzzsupport::copyIntoScratch(name, name.substr(name.find_last_of('/') + 1));
    }
    engine::FileUtils::getInstance().addSearchPath(fuzzsupport::scratchFolder(), true);
    return true;
  }();
  (void)ready;
  fuzzsupport::writeScratchFile("fuzz.fnt", fuzzsupport::textOf(data, size));
  engine::BitmapFont::purgeCache();
  engine::RefPtr<engine::LabelBMFont> label = engine::LabelBMFont::create("Level 12: 3/5 stars!\nWy AV", "fuzz.fnt");
  if (!label) return 0;
  label->setAlignment(engine::TextHAlignment::Center);
  fuzzsupport::drawOnce(label.get());
  return 0;
}
