// The desktop host's window: without a display it says so and points to --headless; on a
// display (a virtual X server here) it opens, draws and writes its screenshot.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/TestFiles.h"

namespace {

using testsupport::exitCodeOf;

// Runs the host without --headless, once with no display to open and once on a virtual X server.
// dirFor gives each case a folder for the host's data and its log. The first case expects failure
// and a hint in the log, the second a screenshot of the right size.
std::string dirFor(const char* name) {
  return testsupport::scratchDir(std::string("host_window_") + name, testing::TempDir());
}

TEST(HostWindow, WithoutADisplayItPointsToHeadless) {
  const std::string dir = dirFor("nodisplay");
  // Clearing these variables keeps the tester's own desktop or a preset SDL driver from giving the
  // host a display. The dummy audio driver spares it a sound device.
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " +
                          std::string(LUMORA_HOST_PATH) + " --frames 3 --data-dir " + dir + "/data 2>" + dir + "/log";
  EXPECT_NE(exitCodeOf(cmd), 0);
  const std::string log = testsupport::readFile(dir + "/log");
  EXPECT_NE(log.find("--headless"), std::string::npos) << log;
}

TEST(HostWindow, OpensOnADisplayAndDraws) {
  if (exitCodeOf("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string dir = dirFor("xvfb");
  const std::string shot = dir + "/window.png";
  // With -a, xvfb-run picks a free server number, so parallel runs do not collide. The 800x1000
  // screen is larger than the 640x960 picture expected below.
  const std::string cmd = "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 800x1000x24' " +
                          std::string(LUMORA_HOST_PATH) + " --frames 10 --data-dir " + dir + "/data --screenshot " +
                          shot + " 2>" + dir + "/log";
  // A failed run stops the case here, before a picture that may not exist is loaded.
  ASSERT_EQ(exitCodeOf(cmd), 0);
  SDL_Surface* image = IMG_Load(shot.c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w, 640);
  EXPECT_EQ(image->h, 960);
  SDL_FreeSurface(image);
}

}  // namespace
