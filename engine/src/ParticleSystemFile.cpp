// ParticleSystemFile: particle-designer plists — their keys, and the texture beside them or inside them.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FileVersion.h"
#include "Inflate.h"
#include "TMXDecode.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Plist.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// The range a field may take. Designers' files stay far inside these; a value outside (or one
// that is no number at all) would grow the particle list, the quads or the timings without end.
struct Range {
  float low, high;
};
constexpr Range kCountRange{0, static_cast<float>(ParticleConfig::kMaxParticles)};
constexpr Range kSecondsRange{0, 3600};
constexpr Range kDurationRange{ParticleConfig::kForever, 3600};
constexpr Range kRateRange{0, 100000};
constexpr Range kSizeRange{0, ParticleConfig::kMaxSize};
constexpr Range kEndSizeRange{ParticleConfig::kSameAsStart, ParticleConfig::kMaxSize};
constexpr Range kChannelRange{0, 1};
constexpr Range kChannelVarianceRange{-1, 1};
constexpr Range kAngleRange{-36000, 36000};       // degrees, and degrees per second
constexpr Range kDistanceRange{-100000, 100000};  // units, units per second and per second squared
constexpr Range kBlendFactorRange{0, 65535};      // GL blend factors are 16-bit enums

// Reads one field, clamped to its range; a value outside it or not a number is logged with the
// file and the key. Absent keys give the fallback.
class FieldReader {
 public:
  FieldReader(const PlistValue& dict, const std::string& file) : m_dict(dict), m_file(file) {}

  float number(const char* key, float fallback, Range range) const {
    if (!m_dict.has(key)) return fallback;
    const double value = m_dict[key].asDouble();
    if (!std::isfinite(value)) {
      LOG_WARN("particle '%s': %s is not a number; %g is used", m_file.c_str(), key, fallback);
      return fallback;
    }
    if (value < range.low || value > range.high) {
      const float bounded = value < range.low ? range.low : range.high;
      LOG_WARN("particle '%s': %s %g is outside %g..%g; %g is used", m_file.c_str(), key, value, range.low,
               range.high, bounded);
      return bounded;
    }
    return static_cast<float>(value);
  }

  // The first of two spellings that is present (writers disagree on some variance keys).
  float number(const char* key, const char* otherKey, float fallback, Range range) const {
    return m_dict.has(key) ? number(key, fallback, range) : number(otherKey, fallback, range);
  }

  Color4F colour(const std::string& prefix, Color4F fallback, Range range) const {
    return {number((prefix + "Red").c_str(), fallback.r, range), number((prefix + "Green").c_str(), fallback.g, range),
            number((prefix + "Blue").c_str(), fallback.b, range), number((prefix + "Alpha").c_str(), fallback.a, range)};
  }

  Vec2 point(const char* xKey, const char* yKey, Vec2 fallback, Range range) const {
    return {number(xKey, fallback.x, range), number(yKey, fallback.y, range)};
  }

 private:
  const PlistValue& m_dict;
  const std::string& m_file;
};

// GL blend factors as designers store them: ONE (1) or SRC_ALPHA (770) onto ONE adds light.
BlendMode blendFromFactors(int source, int destination) {
  constexpr int kOne = 1, kSrcAlpha = 770;
  if (destination == kOne && (source == kOne || source == kSrcAlpha)) return BlendMode::Additive;
  return BlendMode::Alpha;
}

// The most an embedded picture may inflate to, far more than any effect's picture file: a small
// stream that inflates without end must not take the memory with it.
constexpr size_t kMostEmbeddedBytes = 8u << 20;

// Designers store an embedded picture as base64 of a gzip (or zlib) stream, or of the bare file.
bool inflateIfCompressed(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, const std::string& plistName) {
  // One byte past the most tells a picture that is too large from one of just that size.
  const zip::Inflated result = zip::inflateStream(in, zip::Header::Either, kMostEmbeddedBytes + 1, out);
  if (result == zip::Inflated::Full || out.size() > kMostEmbeddedBytes) {
    LOG_ERROR("particle '%s': textureImageData inflates past %zu bytes", plistName.c_str(), kMostEmbeddedBytes);
    out.clear();
    return false;
  }
  return result == zip::Inflated::Ended;
}

RefPtr<Texture> decodeEmbeddedTexture(const std::string& base64, const std::string& plistName) {
  std::vector<uint8_t> packed;
  if (!tmx::decodeBase64(base64, packed) || packed.empty()) {
    LOG_ERROR("particle '%s': textureImageData is not valid base64", plistName.c_str());
    return nullptr;
  }
  std::vector<uint8_t> image;
  const std::vector<uint8_t>& bytes = inflateIfCompressed(packed, image, plistName) ? image : packed;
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
  if (!fileName.empty() && FileUtils::isContainedName(fileName, plistName, "textureFileName")) {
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

void readParticleConfig(const PlistValue& d, ParticleConfig& c, Vec2& sourcePosition, const std::string& file) {
  const FieldReader f(d, file);
  c.emitter = d["emitterType"].asDouble() == 1 ? ParticleConfig::Emitter::Radius : ParticleConfig::Emitter::Gravity;
  c.totalParticles = static_cast<int>(f.number("maxParticles", static_cast<float>(c.totalParticles), kCountRange));
  c.duration = f.number("duration", c.duration, kDurationRange);
  c.life = f.number("particleLifespan", c.life, kSecondsRange);
  c.lifeVar = f.number("particleLifespanVariance", c.lifeVar, kSecondsRange);
  c.emissionRate = f.number("emissionRate", 0, kRateRange);
  c.angle = f.number("angle", c.angle, kAngleRange);
  c.angleVar = f.number("angleVariance", c.angleVar, kAngleRange);
  c.startSize = f.number("startParticleSize", c.startSize, kSizeRange);
  c.startSizeVar = f.number("startParticleSizeVariance", c.startSizeVar, kSizeRange);
  c.endSize = f.number("finishParticleSize", c.endSize, kEndSizeRange);
  c.endSizeVar = f.number("finishParticleSizeVariance", c.endSizeVar, kSizeRange);
  c.startColor = f.colour("startColor", c.startColor, kChannelRange);
  c.startColorVar = f.colour("startColorVariance", c.startColorVar, kChannelVarianceRange);
  c.endColor = f.colour("finishColor", c.endColor, kChannelRange);
  c.endColorVar = f.colour("finishColorVariance", c.endColorVar, kChannelVarianceRange);
  c.startSpin = f.number("rotationStart", c.startSpin, kAngleRange);
  c.startSpinVar = f.number("rotationStartVariance", c.startSpinVar, kAngleRange);
  c.endSpin = f.number("rotationEnd", c.endSpin, kAngleRange);
  c.endSpinVar = f.number("rotationEndVariance", c.endSpinVar, kAngleRange);
  c.posVar = f.point("sourcePositionVariancex", "sourcePositionVariancey", c.posVar, kDistanceRange);
  sourcePosition = f.point("sourcePositionx", "sourcePositiony", {0, 0}, kDistanceRange);

  c.gravity = f.point("gravityx", "gravityy", c.gravity, kDistanceRange);
  c.speed = f.number("speed", c.speed, kDistanceRange);
  c.speedVar = f.number("speedVariance", c.speedVar, kDistanceRange);
  c.radialAccel = f.number("radialAcceleration", c.radialAccel, kDistanceRange);
  c.radialAccelVar = f.number("radialAccelVariance", "radialAccelerationVariance", c.radialAccelVar, kDistanceRange);
  c.tangentialAccel = f.number("tangentialAcceleration", c.tangentialAccel, kDistanceRange);
  c.tangentialAccelVar =
      f.number("tangentialAccelVariance", "tangentialAccelerationVariance", c.tangentialAccelVar, kDistanceRange);

  c.startRadius = f.number("maxRadius", c.startRadius, kDistanceRange);
  c.startRadiusVar = f.number("maxRadiusVariance", c.startRadiusVar, kDistanceRange);
  c.endRadius = f.number("minRadius", c.endRadius, kDistanceRange);
  c.endRadiusVar = f.number("minRadiusVariance", c.endRadiusVar, kDistanceRange);
  c.rotatePerSecond = f.number("rotatePerSecond", c.rotatePerSecond, kAngleRange);
  c.rotatePerSecondVar = f.number("rotatePerSecondVariance", c.rotatePerSecondVar, kAngleRange);

  c.blend = blendFromFactors(static_cast<int>(f.number("blendFuncSource", 770, kBlendFactorRange)),
                             static_cast<int>(f.number("blendFuncDestination", 771, kBlendFactorRange)));
}

namespace {

// A particle file as it was last read. A cascade sets off dozens of bursts of a few files, and a
// screen reads the effects it shows before its first frame: each file is parsed once while it stays
// the same on disk.
struct ParticleDescription {
  FileVersion version;
  ParticleConfig config;
  Vec2 sourcePosition;
  RefPtr<Texture> texture;
};

// The description of a plist, kept from before or read now; null (logged) when the plist is missing
// or malformed or its texture cannot be had. A file that fails is not kept, so it is reported each time.
const ParticleDescription* describe(const std::string& plistFile) {
  static std::unordered_map<std::string, ParticleDescription> kept;  // by full path
  const std::string path = FileUtils::getInstance().findFile(plistFile);
  FileVersion version;
  if (path.empty() || !versionOf(path, version)) {
    LOG_ERROR("plist '%s': file not found", plistFile.c_str());
    return nullptr;
  }
  if (auto it = kept.find(path); it != kept.end() && it->second.version == version) return &it->second;
  const PlistValue dict = readPlistFile(plistFile);
  if (!dict.isDict()) {
    if (!dict.isNull()) LOG_ERROR("particle '%s': the plist root is not a dictionary", plistFile.c_str());
    return nullptr;
  }
  ParticleDescription description;
  description.version = version;
  readParticleConfig(dict, description.config, description.sourcePosition, plistFile);
  description.texture = loadParticleTexture(dict, plistFile);
  if (!description.texture) return nullptr;
  return &(kept[path] = std::move(description));
}

}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
  const ParticleDescription* description = describe(plistFile);
  if (!description) return nullptr;
  RefPtr<ParticleSystem> system = createWithConfig(description->config, description->texture.get());
  // Where the designer placed the emitter; callers normally move it to where the effect belongs.
  system->setPosition(description->sourcePosition);
  return system;
}

bool ParticleSystem::preloadFile(const std::string& plistFile) { return describe(plistFile) != nullptr; }

}  // namespace engine
