// LabelAtlas: text from a character map — an image cut into equal cells, one character per cell.
//
// Cells run left to right, then row by row down the image, starting at `firstChar`; the
// cell size is in design units (a 15 x 20 cell is 30 x 40 pixels of 2x art).
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

class LabelAtlas : public Node {
 public:
  // Null (and a logged error) when the image is missing or smaller than one cell.
  static RefPtr<LabelAtlas> create(const std::string& text, const std::string& charMapFile, float cellWidth,
                                   float cellHeight, char32_t firstChar);

  // Replaces the text (one cell per byte); a character outside the map leaves its cell empty.
  void setString(const std::string& text);
  const std::string& getString() const { return m_text; }
  // Switches to another character map with the same cells; false (and a logged error) keeps the current one.
  bool setImage(const std::string& charMapFile);
  Texture* getTexture() const { return m_texture.get(); }
  const std::string& getImage() const { return m_imageName; }

  void draw(Renderer& renderer, const DrawContext& self) override;

 protected:
  LabelAtlas();

 private:
  // The image if it holds at least one whole cell, else null with a logged error.
  RefPtr<Texture> loadCharMap(const std::string& charMapFile) const;
  void layout();

  RefPtr<Texture> m_texture;
  std::string m_imageName;
  std::string m_text;
  float m_cellWidth = 0, m_cellHeight = 0;
  char32_t m_firstChar = 0;
  std::vector<Vertex> m_vertices;  // node space, four per drawn cell
  std::vector<int> m_indices;
};

}  // namespace engine
