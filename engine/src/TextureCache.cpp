// TextureCache: keyed by the resolved full path so two names for one file share it.
#include "engine/TextureCache.h"

#include "DecodeAhead.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

// Shares one texture among the names that lead to the same file. addImage tries the name as a key,
// then a remembered path, then a file search, and creates a texture only when the path has none.
// decodeAhead starts decodes that a later addImage picks up through Texture::createFromFile.
TextureCache& TextureCache::getInstance() {
  static TextureCache cache;
  return cache;
}

RefPtr<Texture> TextureCache::addImage(const std::string& name) {
  if (Texture* known = find(name)) return known;
  const FileUtils& files = FileUtils::getInstance();
  // Remembered paths hold only for the search generation they were found in.
  if (m_pathsFoundWith != files.searchGeneration()) {
    m_pathOfName.clear();
    m_pathsFoundWith = files.searchGeneration();
  }
  if (const auto found = m_pathOfName.find(name); found != m_pathOfName.end()) {
    // A remembered path whose texture has left the cache falls through to a new search.
    if (Texture* known = find(found->second)) return known;
  }
  const std::string path = files.fullPathForFilename(name);
  if (path.empty()) {
    LOG_ERROR("texture cache: image '%s' not found", name.c_str());
    return nullptr;
  }
  if (Texture* known = find(path)) {
    m_pathOfName.insert_or_assign(name, path);
    return known;
  }
  RefPtr<Texture> texture = Texture::createFromFile(path);
  if (texture) {
    m_textures[path] = texture;
    m_pathOfName.insert_or_assign(name, path);
  }
  return texture;
}

// A null texture removes the key.
void TextureCache::addTexture(const std::string& key, Texture* texture) {
  if (texture) m_textures[key] = texture;
  else m_textures.erase(key);
  m_pathOfName.clear();
}

Texture* TextureCache::find(const std::string& key) const {
  auto it = m_textures.find(key);
  return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::decodeAhead(const std::vector<std::string>& names) {
  // Without drawing, createFromFile can make do with a PNG's header, so decoding ahead could be
  // wasted work.
  if (Director::getInstance().neverDraws()) return;
  const FileUtils& files = FileUtils::getInstance();
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    if (find(name)) continue;
    std::string path = files.fullPathForFilename(name);
    if (!path.empty() && !find(path)) paths.push_back(std::move(path));
  }
  startDecodingAhead(paths);
}

void TextureCache::dropDecodedAhead() { engine::dropDecodedAhead(); }

}  // namespace engine
