// MapTopBar: what the level map and the challenge map show alike in their top bar.
#pragma once

namespace engine {
class Label;
class Node;
}  // namespace engine

class MapTopBar {
 public:
  // The lives tick of both maps: credits lives due, shows the time to the next life (or the
  // "heart_full" text) and draws the five hearts (children tagged 0 to 4 of `hearts`).
  static void tickLives(engine::Label* leftTime, engine::Node* hearts);
  // Draws the lives now: the children tagged 0 to 4 of `hearts` full up to the lives, empty after.
  static void showLives(engine::Node* hearts);
  // The stars of every level's best score, levels 1 up to the catalogue's last (at most 400).
  static int totalStars();
};
