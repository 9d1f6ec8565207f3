// SpriteFrame: texture rectangles, and sheets of them read from texture-packer plists.
#include "engine/SpriteFrame.h"

#include <cmath>
#include <optional>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/TextureCache.h"

namespace engine {

// Makes sprite frames, which are pixel rectangles of a texture, and fills a cache of them by name
// from plist sheets. addSpriteFramesWithFile reads the sheet, checks its format, loads its image,
// then turns each entry into a frame and stores those that pass liesInside and isPlausible. The
// cache keeps two maps that must stay in step: the frames, and the sheets already read with their
// frame counts. Creating a frame without a texture gives null.
RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture, Rect rectPx, bool rotated, Vec2 offsetPx,
                                        Size originalSizePx) {
  if (!texture) return nullptr;
  RefPtr<SpriteFrame> frame(new SpriteFrame());
  frame->m_texture = texture;
  frame->m_rect = rectPx;
  frame->m_rotated = rotated;
  frame->m_offset = offsetPx;
  frame->m_originalSize = originalSizePx;
  return frame;
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(Texture* texture) {
  if (!texture) return nullptr;
  const float w = static_cast<float>(texture->getPixelsWide()), h = static_cast<float>(texture->getPixelsHigh());
  return create(texture, {0, 0, w, h}, false, {0, 0}, {w, h});
}

SpriteFrameCache& SpriteFrameCache::getInstance() {
  static SpriteFrameCache cache;
  return cache;
}

namespace {

std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

constexpr int kFirstFormat = 0, kLastFormat = 3;
// A frame's untrimmed size and its offset stay within this many pixels (a texture's own limit).
constexpr float kMaxFramePixels = 16384;

// The bounds are inclusive and offsets are judged by magnitude. A NaN fails the comparisons in
// within, so it is refused here too.
bool isPlausible(const SpriteFrame& frame) {
  const Vec2 offset = frame.getOffsetInPixels();
  const Size original = frame.getOriginalSizeInPixels();
  auto within = [](float v, float low) { return v >= low && v <= kMaxFramePixels; };
  return within(std::fabs(offset.x), 0) && within(std::fabs(offset.y), 0) && within(original.width, 0) &&
         within(original.height, 0);
}

// One frame entry in any of the texture-packer formats.
RefPtr<SpriteFrame> frameFromEntry(Texture* texture, const PlistValue& entry, int format) {
  // Format 0 keeps plain numbers and has no rotation. An original width or height that is not
  // above zero is replaced by the frame's own, each axis by itself.
  if (format == 0) {
    const float x = entry["x"].asFloat(), y = entry["y"].asFloat();
    const float w = entry["width"].asFloat(), h = entry["height"].asFloat();
    const float ow = entry["originalWidth"].asFloat(), oh = entry["originalHeight"].asFloat();
    return SpriteFrame::create(texture, {x, y, w, h}, false, {entry["offsetX"].asFloat(), entry["offsetY"].asFloat()},
                               {ow > 0 ? ow : w, oh > 0 ? oh : h});
  }
  if (format == 3) {
    const Rect rect = parsePlistRect(entry["textureRect"].asString());
    return SpriteFrame::create(texture, rect, entry["textureRotated"].asBool(),
                               parsePlistPoint(entry["spriteOffset"].asString()),
                               parsePlistSize(entry["spriteSourceSize"].asString()));
  }
  // Formats 1 and 2 share these keys. One side at or below zero replaces the whole source size: 0
  // x 40 with a 30 x 20 frame gives 30 x 20.
  const Rect rect = parsePlistRect(entry["frame"].asString());
  Size source = parsePlistSize(entry["sourceSize"].asString());
  if (source.width <= 0 || source.height <= 0) source = rect.size;
  return SpriteFrame::create(texture, rect, entry["rotated"].asBool(), parsePlistPoint(entry["offset"].asString()),
                             source);
}

// The sheet's image: the name its metadata gives (beside the sheet unless the name holds a folder),
// else the sheet's own name with ".png"; none for a name that leaves the sheet's folder.
std::optional<std::string> sheetImage(const PlistValue& meta, const std::string& plistName) {
  std::string image = meta["textureFileName"].asString();
  if (image.empty()) image = meta["realTextureFileName"].asString();
  if (!image.empty() && !FileUtils::isContainedName(image, plistName, "texture file name")) return std::nullopt;
  if (image.empty()) {
    const size_t dot = plistName.find_last_of('.');
    return (dot == std::string::npos ? plistName : plistName.substr(0, dot)) + ".png";
  }
  // In the sheet "ui/icons.plist" the name "icons.png" becomes "ui/icons.png"; a name with a slash
  // is returned as it stands.
  if (image.find('/') == std::string::npos) return directoryOf(plistName) + image;
  return image;
}

// Whether a frame's rectangle (a turned frame's measured turned back) lies within its image.
bool liesInside(const SpriteFrame& frame, const Texture& texture) {
  const Rect& r = frame.getRectInPixels();
  // A rotated 30 x 50 frame covers 50 x 30 in the image, so at x = 10 it reaches 60. The test
  // below lets it overrun by half a pixel.
  const float w = frame.isRotated() ? r.size.height : r.size.width;
  const float h = frame.isRotated() ? r.size.width : r.size.height;
  // Written as "inside" so a NaN anywhere (no comparison holds) counts as outside.
  return r.minX() >= 0 && r.minY() >= 0 && w >= 0 && h >= 0 && r.minX() + w <= texture.getPixelsWide() + 0.5f &&
         r.minY() + h <= texture.getPixelsHigh() + 0.5f;
}

}  // namespace

// Returns how many frames the sheet gave. A sheet read before is answered from m_loadedSheets; a
// failure returns 0 unrecorded, so a later call tries again.
size_t SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
  if (auto it = m_loadedSheets.find(plistName); it != m_loadedSheets.end()) return it->second;
  const PlistValue sheet = readPlistFile(plistName);
  if (!sheet.isDict() || !sheet["frames"].isDict()) {
    LOG_ERROR("sprite sheet '%s': missing or without frames", plistName.c_str());
    return 0;
  }
  const PlistValue& meta = sheet["metadata"];
  // Texture packers write formats 0 to 3; anything else is not a sheet this reader knows.
  const double format = meta["format"].asDouble();
  // The range is tested inside the negation so that NaN is refused, and floor refuses fractions
  // such as 2.5. This must come before the cast to int in the loop below.
  if (!(format >= kFirstFormat && format <= kLastFormat && format == std::floor(format))) {
    LOG_ERROR("sprite sheet '%s': metadata format '%s' is not %d..%d", plistName.c_str(),
              meta["format"].asString().c_str(), kFirstFormat, kLastFormat);
    return 0;
  }
  const std::optional<std::string> image = sheetImage(meta, plistName);
  if (!image) return 0;
  RefPtr<Texture> texture = TextureCache::getInstance().addImage(*image);
  if (!texture) {
    LOG_ERROR("sprite sheet '%s': image '%s' not found", plistName.c_str(), image->c_str());
    return 0;
  }
  size_t added = 0;
  for (const auto& [name, entry] : sheet["frames"].dict()) {
    // Not null here, as the texture was checked above, so the dereferences that follow hold.
    RefPtr<SpriteFrame> frame = frameFromEntry(texture.get(), entry, static_cast<int>(format));
    if (!liesInside(*frame, *texture) || !isPlausible(*frame)) {
      LOG_ERROR("sprite sheet '%s': frame '%s' lies outside its image", plistName.c_str(), name.c_str());
      continue;
    }
    m_frames[name] = frame;
    ++added;
  }
  // Skipped entries are not counted; a sheet with no accepted frame is still recorded, as 0, and
  // not read again.
  m_loadedSheets[plistName] = added;
  return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (frame) m_frames[name] = frame;
}

// The pointer is borrowed from the cache; a caller that keeps it past removeAll or a replacement
// needs its own reference.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = m_frames.find(name);
  if (it == m_frames.end()) {
    LOG_ERROR("sprite frame '%s' not found", name.c_str());
    return nullptr;
  }
  return it->second.get();
}

// Both maps go together: with the sheet counts left behind, addSpriteFramesWithFile would return
// early and the frames would not come back.
void SpriteFrameCache::removeAll() {
  m_frames.clear();
  m_loadedSheets.clear();
}

}  // namespace engine
