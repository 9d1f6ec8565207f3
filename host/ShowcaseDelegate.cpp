// ShowcaseDelegate: a colour-banded backdrop with pictures from the asset root moving on it.
#include "ShowcaseDelegate.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

namespace host {

using namespace engine;

// Builds one scene for the director: four stacked bands, each a quarter of the visible height, and
// over them pieces bobbing at mid-height, whose sheet is loaded first because they are looked up
// by frame name.
bool ShowcaseDelegate::applicationDidFinishLaunching() {
  Director& director = Director::getInstance();
  RefPtr<Scene> scene = Scene::create();
  const Size size = director.getVisibleSize();
  const Color4B bands[] = {{255, 214, 165, 255}, {255, 173, 173, 255}, {203, 170, 203, 255}, {160, 196, 255, 255}};
  const float bandHeight = size.height / 4;
  for (int i = 0; i < 4; ++i) {
    RefPtr<LayerColor> band = LayerColor::create(bands[i], size.width, bandHeight);
    band->setPosition(0, i * bandHeight);
    scene->addChild(band);
  }
  SpriteFrameCache::getInstance().addSpriteFramesWithFile("share/candy.plist");
  for (int colour = 1; colour <= 6; ++colour) {
    RefPtr<Sprite> piece = Sprite::createWithSpriteFrameName("candy" + std::to_string(colour) + ".png");
    // A missing frame costs just that piece; the bands and the other pieces still show.
    if (!piece) continue;
    piece->setPosition(35 + (colour - 1) * 50.0f, size.height / 2);
    // The two moves cancel out, so repeating them leaves the piece where it started.
    piece->runAction(RepeatForever::create(Sequence::create(
        {MoveBy::create(0.6, {0, 20}), MoveBy::create(0.6, {0, -20})})));
    scene->addChild(piece);
  }
  director.runWithScene(scene);
  return true;
}

}  // namespace host
