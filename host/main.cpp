// lumora: the desktop host. Plays the part of the phone app around the game library.
#include <cstdio>

#include "HostOptions.h"
#include "ShowcaseDelegate.h"
#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Touch.h"

int main(int argc, char** argv) {
  host::HostOptions options;
  std::string error;
  if (!host::parseHostOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "lumora: %s\n%s", error.c_str(), host::hostUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(host::hostUsage(), stdout);
    return 0;
  }
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setAssetRoot(engine::FileUtils::resolveAssetRoot(options.assets, argv[0]));
  if (!options.dataDir.empty()) files.setWritablePath(options.dataDir);

  host::ShowcaseDelegate delegate;
  engine::Application& app = engine::Application::getInstance();
  app.setDelegate(&delegate);
  app.setInputReceiver(&engine::TouchDispatcher::getInstance());
  const int code = app.run(options.run);
  if (code != 0 && !options.run.headless) LOG_ERROR("lumora: no display? try --headless");
  return code;
}
