// MapPlay: the designer's loop in the game — plays a map file with a stage's record, rebuilds the
// level each time the file is saved (when watching), and shows a map that cannot be played on the
// screen (and in the log) while the game runs on, so the next save can mend it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Node.h"
#include "runners/MapLevel.h"

class MapPlay {
 public:
  // How often a watched file is looked at, in game steps (half a second).
  static constexpr int kWatchSteps = 30;

  MapPlay(MapLevelSource source, bool watch) : m_source(std::move(source)), m_watch(watch) {}

  // The first scene: the level, or the screen saying why the map cannot be played.
  engine::RefPtr<engine::Scene> firstScene();
  // The frame hook: when watching, a file changed since it was last read is read again and its
  // level replaces the running one; a failure is shown over what runs.
  void afterStep();
  // Whether the map was ever read well enough to play.
  bool everLoaded() const { return m_loads > 0; }
  // The reason the last read failed ("" when it succeeded).
  const std::string& lastError() const { return m_error; }

  // A screen, or an overlay for a running one, showing why the map cannot be played.
  static engine::RefPtr<engine::Node> errorPanel(const std::string& mapPath, const std::string& error);

 private:
  engine::RefPtr<engine::Scene> buildLevel();
  std::string fileStamp() const;

  MapLevelSource m_source;
  bool m_watch = false;
  std::string m_stamp;
  int64_t m_steps = 0;
  int m_loads = 0;
  std::string m_error;
};
