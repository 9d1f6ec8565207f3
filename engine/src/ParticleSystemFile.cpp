// ParticleSystemFile: particle-designer plists — their keys, and the texture beside them or inside them.
#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "TMXDecode.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Plist.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

float number(const PlistValue& dict, const char* key, float fallback) {
  return dict.has(key) ? dict[key].asFloat() : fallback;
}

// The first of two spellings that is present (writers disagree on some variance keys).
float number(const PlistValue& dict, const char* key, const char* otherKey, float fallback) {
  return dict.has(key) ? dict[key].asFloat() : number(dict, otherKey, fallback);
}

Color4F colour(const PlistValue& dict, const std::string& prefix, Color4F fallback) {
  return {number(dict, (prefix + "Red").c_str(), fallback.r), number(dict, (prefix + "Green").c_str(), fallback.g),
          number(dict, (prefix + "Blue").c_str(), fallback.b), number(dict, (prefix + "Alpha").c_str(), fallback.a)};
}

// GL blend factors as designers store them: ONE (1) or SRC_ALPHA (770) onto ONE adds light.
BlendMode blendFromFactors(int source, int destination) {
  constexpr int kOne = 1, kSrcAlpha = 770;
  if (destination == kOne && (source == kOne || source == kSrcAlpha)) return BlendMode::Additive;
  return BlendMode::Alpha;
}

// Designers store an embedded picture as base64 of a gzip (or zlib) stream, or of the bare file.
bool inflateIfCompressed(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;  // 32: accept gzip and zlib headers
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  int status = Z_OK;
  uint8_t chunk[16384];
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

RefPtr<Texture> decodeEmbeddedTexture(const std::string& base64, const std::string& plistName) {
  std::vector<uint8_t> packed;
  if (!tmx::decodeBase64(base64, packed) || packed.empty()) {
    LOG_ERROR("particle '%s': textureImageData is not valid base64", plistName.c_str());
    return nullptr;
  }
  std::vector<uint8_t> image;
  const std::vector<uint8_t>& bytes = inflateIfCompressed(packed, image) ? image : packed;
  SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!surface) {
    LOG_ERROR("particle '%s': cannot read the embedded texture: %s", plistName.c_str(), IMG_GetError());
    return nullptr;
  }
  RefPtr<Texture> texture = Texture::createFromSurface(surface);
  SDL_FreeSurface(surface);
  return texture;
}

// The texture named beside the plist, else by its own name, else embedded in the plist;
// null (logged) when there is none.
RefPtr<Texture> loadParticleTexture(const PlistValue& dict, const std::string& plistName) {
  const std::string fileName = dict["textureFileName"].asString();
  if (!fileName.empty()) {
    const size_t slash = plistName.find_last_of('/');
    const std::string beside = slash == std::string::npos ? fileName : plistName.substr(0, slash + 1) + fileName;
    FileUtils& files = FileUtils::getInstance();
    if (files.isFileExist(beside)) return TextureCache::getInstance().addImage(beside);
    if (files.isFileExist(fileName)) return TextureCache::getInstance().addImage(fileName);
  }
  const std::string embedded = dict["textureImageData"].asString();
  if (!embedded.empty()) {
    const std::string key = plistName + "#textureImageData";
    if (Texture* cached = TextureCache::getInstance().find(key)) return cached;
    RefPtr<Texture> texture = decodeEmbeddedTexture(embedded, plistName);
    if (texture) TextureCache::getInstance().addTexture(key, texture.get());
    return texture;
  }
  if (fileName.empty()) LOG_ERROR("particle '%s': names no texture and embeds none", plistName.c_str());
  else LOG_ERROR("particle '%s': texture '%s' not found", plistName.c_str(), fileName.c_str());
  return nullptr;
}

}  // namespace

void readParticleConfig(const PlistValue& d, ParticleConfig& c, Vec2& sourcePosition) {
  c.emitter = number(d, "emitterType", 0) == 1 ? ParticleConfig::Emitter::Radius : ParticleConfig::Emitter::Gravity;
  c.totalParticles = std::max(0, static_cast<int>(number(d, "maxParticles", static_cast<float>(c.totalParticles))));
  c.duration = number(d, "duration", c.duration);
  c.life = number(d, "particleLifespan", c.life);
  c.lifeVar = number(d, "particleLifespanVariance", c.lifeVar);
  c.emissionRate = number(d, "emissionRate", 0);
  c.angle = number(d, "angle", c.angle);
  c.angleVar = number(d, "angleVariance", c.angleVar);
  c.startSize = number(d, "startParticleSize", c.startSize);
  c.startSizeVar = number(d, "startParticleSizeVariance", c.startSizeVar);
  c.endSize = number(d, "finishParticleSize", c.endSize);
  c.endSizeVar = number(d, "finishParticleSizeVariance", c.endSizeVar);
  c.startColor = colour(d, "startColor", c.startColor);
  c.startColorVar = colour(d, "startColorVariance", c.startColorVar);
  c.endColor = colour(d, "finishColor", c.endColor);
  c.endColorVar = colour(d, "finishColorVariance", c.endColorVar);
  c.startSpin = number(d, "rotationStart", c.startSpin);
  c.startSpinVar = number(d, "rotationStartVariance", c.startSpinVar);
  c.endSpin = number(d, "rotationEnd", c.endSpin);
  c.endSpinVar = number(d, "rotationEndVariance", c.endSpinVar);
  c.posVar = {number(d, "sourcePositionVariancex", c.posVar.x), number(d, "sourcePositionVariancey", c.posVar.y)};
  sourcePosition = {number(d, "sourcePositionx", 0), number(d, "sourcePositiony", 0)};

  c.gravity = {number(d, "gravityx", c.gravity.x), number(d, "gravityy", c.gravity.y)};
  c.speed = number(d, "speed", c.speed);
  c.speedVar = number(d, "speedVariance", c.speedVar);
  c.radialAccel = number(d, "radialAcceleration", c.radialAccel);
  c.radialAccelVar = number(d, "radialAccelVariance", "radialAccelerationVariance", c.radialAccelVar);
  c.tangentialAccel = number(d, "tangentialAcceleration", c.tangentialAccel);
  c.tangentialAccelVar = number(d, "tangentialAccelVariance", "tangentialAccelerationVariance", c.tangentialAccelVar);

  c.startRadius = number(d, "maxRadius", c.startRadius);
  c.startRadiusVar = number(d, "maxRadiusVariance", c.startRadiusVar);
  c.endRadius = number(d, "minRadius", c.endRadius);
  c.endRadiusVar = number(d, "minRadiusVariance", c.endRadiusVar);
  c.rotatePerSecond = number(d, "rotatePerSecond", c.rotatePerSecond);
  c.rotatePerSecondVar = number(d, "rotatePerSecondVariance", c.rotatePerSecondVar);

  c.blend = blendFromFactors(static_cast<int>(number(d, "blendFuncSource", 770)),
                             static_cast<int>(number(d, "blendFuncDestination", 771)));
}

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
  const PlistValue dict = readPlistFile(plistFile);
  if (!dict.isDict()) {
    if (!dict.isNull()) LOG_ERROR("particle '%s': the plist root is not a dictionary", plistFile.c_str());
    return nullptr;
  }
  ParticleConfig config;
  Vec2 sourcePosition;
  readParticleConfig(dict, config, sourcePosition);
  RefPtr<Texture> texture = loadParticleTexture(dict, plistFile);
  if (!texture) return nullptr;
  RefPtr<ParticleSystem> system = createWithConfig(config, texture.get());
  // Where the designer placed the emitter; callers normally move it to where the effect belongs.
  system->setPosition(sourcePosition);
  return system;
}

}  // namespace engine
