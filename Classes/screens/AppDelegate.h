// AppDelegate: the game's start-up, background and foreground.
#pragma once

#include "engine/Application.h"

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

  // The reminder delay for a lives count: 7500 - 1500 x lives seconds.
  static int alarmDelaySeconds(int lives) { return 7500 - 1500 * lives; }
  // The search paths of start-up for a device language: "./", the Chinese folder on Chinese
  // devices only, then the English one.
  static void setSearchPathsForLanguage(const std::string& language);

 private:
  int m_firstLevel = 0;
};
