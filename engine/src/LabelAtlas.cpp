// LabelAtlas: maps each byte of the text to a cell of the character map and batches the cells.
#include "engine/LabelAtlas.h"

#include <cmath>
#include <set>
#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {

// Draws fixed-width text by cutting a texture into a grid of equal cells, one for each byte value
// counted from m_firstChar. Creating the label or changing its text or image ends in layout, which
// rebuilds the quads in units and sets the content size at once; draw then only transforms and
// tints the stored quads. A texture has to pass loadCharMap before layout uses it, because layout
// divides by its size and by the cell's. A refused image leaves the label unchanged.
LabelAtlas::LabelAtlas() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& charMapFile, float cellWidth,
                                      float cellHeight, char32_t firstChar) {
  RefPtr<LabelAtlas> label(new LabelAtlas());
  label->m_cellWidth = cellWidth;
  label->m_cellHeight = cellHeight;
  label->m_firstChar = firstChar;
  // loadCharMap checks the texture against the label's cell size, so the cell fields must be set
  // by now.
  RefPtr<Texture> texture = label->loadCharMap(charMapFile);
  if (!texture) return nullptr;
  label->m_texture = texture;
  label->m_imageName = charMapFile;
  label->m_text = text;
  label->layout();
  return label;
}

RefPtr<Texture> LabelAtlas::loadCharMap(const std::string& charMapFile) const {
  // Written as a negated test so that a NaN cell size is refused too.
  if (!(m_cellWidth > 0 && m_cellHeight > 0)) {
    LOG_ERROR("character map '%s': cell %gx%g is empty", charMapFile.c_str(), m_cellWidth, m_cellHeight);
    return nullptr;
  }
  RefPtr<Texture> texture = TextureCache::getInstance().addImage(charMapFile);
  if (!texture) {
    LOG_ERROR("character map '%s' not found", charMapFile.c_str());
    return nullptr;
  }
  const float scale = Director::getInstance().getContentScaleFactor();
  // Guarantees at least one whole column and row, so layout never takes a remainder by zero
  // columns.
  if (texture->getPixelsWide() < m_cellWidth * scale || texture->getPixelsHigh() < m_cellHeight * scale) {
    LOG_ERROR("character map '%s' (%dx%d px) is smaller than one %gx%g cell", charMapFile.c_str(),
              texture->getPixelsWide(), texture->getPixelsHigh(), m_cellWidth, m_cellHeight);
    return nullptr;
  }
  return texture;
}

void LabelAtlas::setString(const std::string& text) {
  if (text == m_text) return;
  m_text = text;
  layout();
}

bool LabelAtlas::setImage(const std::string& charMapFile) {
  if (charMapFile == m_imageName) return true;
  RefPtr<Texture> texture = loadCharMap(charMapFile);
  if (!texture) return false;
  m_texture = texture;
  m_imageName = charMapFile;
  layout();
  return true;
}

void LabelAtlas::layout() {
  m_vertices.clear();
  m_indices.clear();
  const float scale = Director::getInstance().getContentScaleFactor();
  const float cellW = m_cellWidth * scale, cellH = m_cellHeight * scale;
  const float tw = static_cast<float>(m_texture->getPixelsWide()), th = static_cast<float>(m_texture->getPixelsHigh());
  const long columns = static_cast<long>(std::floor(tw / cellW)), rows = static_cast<long>(std::floor(th / cellH));
  for (size_t i = 0; i < m_text.size(); ++i) {
    // Going through unsigned char keeps bytes above 127 positive. Each byte takes a cell, so a
    // multi-byte UTF-8 character takes several.
    const char32_t c = static_cast<unsigned char>(m_text[i]);
    // Signed, so a character before the first one goes negative instead of wrapping: '.' (46) with
    // first '0' (48) gives -2.
    const long index = static_cast<long>(c) - static_cast<long>(m_firstChar);
    if (index < 0 || index >= columns * rows) {
      static std::set<std::pair<std::string, char32_t>> reported;
      if (reported.emplace(m_imageName, c).second)
        LOG_WARN("character map '%s' has no cell for char %u; left empty", m_imageName.c_str(), static_cast<unsigned>(c));
      // The gap stays, because x0 below comes from the byte's position and the content width
      // counts every byte.
      continue;
    }
    // Cells run left to right, then down: with 16 columns, index 33 is column 1, row 2.
    const float u0 = (index % columns) * cellW / tw, u1 = u0 + cellW / tw;
    const float v0 = (index / columns) * cellH / th, v1 = v0 + cellH / th;
    const float x0 = i * m_cellWidth, x1 = x0 + m_cellWidth;
    const int base = static_cast<int>(m_vertices.size());
    const Color4B white{};
    m_vertices.push_back({{x0, 0}, {u0, v1}, white});
    m_vertices.push_back({{x1, 0}, {u1, v1}, white});
    m_vertices.push_back({{x0, m_cellHeight}, {u0, v0}, white});
    m_vertices.push_back({{x1, m_cellHeight}, {u1, v0}, white});
    // Two triangles share the edge between corners 1 and 2; base moves them to this quad's four
    // vertices.
    for (const int k : {0, 1, 2, 1, 3, 2}) m_indices.push_back(base + k);
  }
  setContentSize({m_text.size() * m_cellWidth, m_cellHeight});
}

void LabelAtlas::draw(Renderer& renderer, const DrawContext& self) {
  if (m_vertices.empty() || self.opacity == 0) return;
  const Color4B color{self.color.r, self.color.g, self.color.b, self.opacity};
  // Scratch space that keeps its room between draws, so a steady text allocates nothing here.
  thread_local std::vector<Vertex> world;
  world.resize(m_vertices.size());
  for (size_t i = 0; i < m_vertices.size(); ++i)
    world[i] = {self.transform.apply(m_vertices[i].position), m_vertices[i].uv, color};
  renderer.drawTriangles(m_texture.get(), world.data(), static_cast<int>(world.size()), m_indices.data(),
                         static_cast<int>(m_indices.size()), BlendMode::Alpha);
}

}  // namespace engine
