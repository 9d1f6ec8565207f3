// HeadlessSession: the shared set-up of the level runners, a scratch data folder per run.
#include "HeadlessSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/RenderSurface.h"
#include "engine/SettingsStore.h"
#include "progress/LevelCatalog.h"
#include "services/Analytics.h"
#include "services/AppConfig.h"
#include "services/JsonLinesAnalytics.h"
#include "services/HostBridge.h"

namespace tool {

HeadlessSession::HeadlessSession(const std::string& assets, const char* argv0, const char* tool) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::setLogThreshold(engine::LogLevel::Error);
  engine::initMediaLibraries();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  files.setAssetRoot(engine::FileUtils::resolveAssetRoot(assets, argv0));
  std::string pattern = std::string("/tmp/lumora-") + tool + "-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "lumora-tool %s: no folder for the stored settings\n", tool);
    return;
  }
  m_dataDir = pattern;
  files.setWritablePath(m_dataDir);
  engine::Director& director = engine::Director::getInstance();
  director.setFrameSize(640, 960);
  director.setRenderer(nullptr);
  // Nothing of this run is seen, heard or kept: pictures stay undecoded, no audio device opens and the
  // settings live in memory, so no write waits for the disk.
  director.setNeverDraws(true);
  engine::Audio::getInstance().runSilent();
  engine::SettingsStore::getInstance().open(":memory:");
  // The reports still go to the run's own file (unless the settings switch them off), in blocks
  // rather than a write for every one.
  if (AppConfig::getInstance().analyticsLogEnabled()) {
    Analytics::setBackend(std::make_unique<JsonLinesAnalytics>("", JsonLinesAnalytics::kMaxFileBytes,
                                                               JsonLinesAnalytics::Flush::Buffered));
  }
  HostBridge::markMainThread();
  LevelCatalog::loadOnce();
}

HeadlessSession::~HeadlessSession() {
  engine::Director::getInstance().reset();
  Analytics::useDefaultBackend();  // the buffered file is written out and closed
  engine::SettingsStore::getInstance().close();
  if (m_dataDir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(m_dataDir, ignored);
}

}  // namespace tool
