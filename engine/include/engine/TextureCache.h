// TextureCache: one texture per image file, shared by every sprite that shows it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Texture.h"

namespace engine {

class TextureCache {
 public:
  static TextureCache& getInstance();
  // The texture of an image found through the search paths; null and a logged error if missing.
  RefPtr<Texture> addImage(const std::string& name);
  // Replaces what a name shows (e.g. a picture written at run time).
  void addTexture(const std::string& key, Texture* texture);
  Texture* find(const std::string& key) const;
  // Starts decoding the named images on worker threads, so the screen about to be built finds them
  // decoded when it asks (addImage waits for one not finished yet). Names already held or not found
  // are passed over; a run that never draws decodes nothing ahead.
  void decodeAhead(const std::vector<std::string>& names);
  // Waits for decodes started ahead and frees the pictures no addImage took.
  void dropDecodedAhead();
  // How many textures are kept.
  size_t size() const { return m_textures.size(); }
  void removeAll() {
    m_textures.clear();
    m_pathOfName.clear();
  }

 private:
  std::unordered_map<std::string, RefPtr<Texture>> m_textures;
  // Where each name asked for was found, while the search set-up it was found with lasts: a sprite
  // made again for every piece and every game finds its file without a look at the disk.
  std::unordered_map<std::string, std::string> m_pathOfName;
  uint64_t m_pathsFoundWith = 0;
};

}  // namespace engine
