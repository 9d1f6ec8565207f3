// LayoutClasses: how layout documents make and set up the engine's own node classes.
#include <jansson.h>

#include <cstring>

#include "engine/LayoutReader.h"
#include "engine/Sprite.h"

namespace engine {
namespace {

const char* text(json_t* v) { return json_is_string(v) ? json_string_value(v) : nullptr; }

// A sprite's picture: a sheet frame (loading its sheet first) or an image file.
RefPtr<Sprite> makeSprite(json_t* p, LayoutReader& reader) {
  if (const char* sheet = text(json_object_get(p, "sheet"))) SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
  if (const char* frame = text(json_object_get(p, "frame"))) return Sprite::createWithSpriteFrameName(frame);
  if (const char* image = text(json_object_get(p, "image"))) return Sprite::create(image);
  return Sprite::createEmpty();
}

bool applySprite(Node* node, const char* key, json_t* v, LayoutReader&) {
  auto* sprite = dynamic_cast<Sprite*>(node);
  if (!sprite) return false;
  if (!std::strcmp(key, "image") || !std::strcmp(key, "frame") || !std::strcmp(key, "sheet")) return true;
  if (!std::strcmp(key, "flipX")) return sprite->setFlippedX(json_is_true(v)), true;
  if (!std::strcmp(key, "flipY")) return sprite->setFlippedY(json_is_true(v)), true;
  if (!std::strcmp(key, "additive")) return sprite->setAdditive(json_is_true(v)), true;
  return false;
}

struct Registrar {
  Registrar() {
    LayoutReader::registerEngineClass(
        "LayerColor", {[](json_t*, LayoutReader&) -> RefPtr<Node> { return LayerColor::create({0, 0, 0, 255}); },
                       nullptr, ""});
    LayoutReader::registerEngineClass(
        "Sprite", {[](json_t* p, LayoutReader& r) -> RefPtr<Node> { return makeSprite(p, r); }, applySprite, ""});
  }
};

}  // namespace

void registerLayoutTextClasses();
void registerLayoutUIClasses();

// Called by the reader's translation unit so the static registrations are linked in.
void registerLayoutEngineClasses() {
  static Registrar registrar;
  registerLayoutTextClasses();
  registerLayoutUIClasses();
}

}  // namespace engine
