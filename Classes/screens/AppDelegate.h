// AppDelegate: the game's start-up, background and foreground.
#pragma once

#include <functional>

#include "engine/Application.h"
#include "engine/Node.h"

class AppDelegate : public engine::AppDelegate {
 public:
  // Analytics, display, search paths, the file-name lookup table, then the main menu.
  bool applicationDidFinishLaunching() override;
  // Stops the animation and the sounds, ends the analytics session, and asks the host for a
  // lives reminder when lives are short and the reminder is on.
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Opens the game screen of `level` instead of the main menu (the desktop host's --level); 0: the menu.
  void setFirstLevel(int level) { m_firstLevel = level; }
  // Opens the scene `make` builds instead of the main menu (the host's --map), once start-up has set
  // the search paths and read the catalogue.
  void setFirstScene(std::function<engine::RefPtr<engine::Scene>()> make) { m_firstScene = std::move(make); }

  // The reminder delay for a lives count: 7500 - 1500 x lives seconds.
  static int alarmDelaySeconds(int lives) { return 7500 - 1500 * lives; }
  // The search paths of start-up for a device language: "./", the Chinese folder on Chinese
  // devices only, then the English one.
  static void setSearchPathsForLanguage(const std::string& language);

 private:
  int m_firstLevel = 0;
  std::function<engine::RefPtr<engine::Scene>()> m_firstScene;
};
