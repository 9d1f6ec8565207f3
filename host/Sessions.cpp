// Sessions: wiring recordings, replays and map files into a host run.
#include "Sessions.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "ScriptPlayer.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "screens/AppDelegate.h"
#include "screens/LevelLayer.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Makes a host run a replay, a map file's level or a recorded session, and turns how it went into
// an exit code. prepare has to come first, because it loads the replay and changes the options;
// attach then sets up at most one of the three, in that order of preference, and finish reads the
// result after the run. The frame hooks keep a pointer to this object, so it must live as long as
// frames are stepped.
constexpr const char* kWindowSessionFolder = "replays";
constexpr const char* kReplaySuffix = ".replay";

// A plain file of that name counts as not empty, and so does a folder that cannot be listed.
bool isEmptyOrAbsent(const std::string& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;
  return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

// Drops the oldest recordings so that, with the one about to start, `keep` remain.
void dropOldRecordings(const fs::path& folder, int keep) {
  std::error_code ec;
  std::vector<fs::path> files;
  // With the error code a folder that cannot be opened gives an empty loop and no exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == kReplaySuffix) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // the names begin with the time they were started
  // With 10 files and keep 10 only k = 0 passes (0 + 10 <= 10), which leaves 9 and room for the
  // new one. The second test stops at the end of the list when keep is 0.
  for (size_t k = 0; k + keep <= files.size() && k < files.size(); ++k) fs::remove(files[k], ec);
}

}  // namespace

// Deletes only the folder prepare made itself; one named with --data-dir is not stored here and
// stays.
Sessions::~Sessions() {
  std::error_code ec;
  if (!m_freshDataDir.empty()) fs::remove_all(m_freshDataDir, ec);
}

// Returns -1 when the run can go on and 2 when the replay cannot begin. Without a replay the
// options stay untouched.
int Sessions::prepare(HostOptions& options) {
  if (options.replay.empty()) return -1;
  std::string error;
  m_recording = replay::load(options.replay, error);
  if (!m_recording) {
    std::fprintf(stderr, "lumora: %s cannot be replayed: %s\n", options.replay.c_str(), error.c_str());
    return 2;
  }
  // Another version only warns, since its rules may still give the same game; the checkpoints show
  // whether they do.
  if (m_recording->header.game != LevelLayer::kVersion) {
    LOG_WARN("replay: recorded by version %s, played by %s; the rules may differ", m_recording->header.game.c_str(),
             LevelLayer::kVersion);
  }
  if (options.dataDir.empty()) {
    // A writable array, because mkdtemp puts the real name in place of the X's as it creates the
    // folder.
    char pattern[] = "/tmp/lumora-replay-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::fprintf(stderr, "lumora: no fresh data folder can be made for the replay\n");
      return 2;
    }
    // Kept twice: the options tell the run where its data goes, the member tells the destructor
    // what to remove.
    options.dataDir = m_freshDataDir = pattern;
  } else if (!isEmptyOrAbsent(options.dataDir)) {
    std::fprintf(stderr, "lumora: --data-dir %s must be empty for a replay: it restores its own start state\n",
                 options.dataDir.c_str());
    return 2;
  }
  // Replaces a language from the command line too.
  options.run.language = m_recording->header.language;
  // The recording's seed (or none: each level seeds from the recorded clock) stands alone.
  unsetenv("LUMORA_SEED");
  options.seed = -1;
  return -1;
}

std::string Sessions::windowRecordingPath() {
  const fs::path folder = fs::path(engine::FileUtils::getInstance().getWritablePath()) / kWindowSessionFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Runs before the new file exists, so the count leaves room for it and it cannot be dropped
  // itself.
  dropOldRecordings(folder, kKeptWindowSessions);
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  // The UTC time has a fixed width and comes first, so sorting by name sorts by age, whatever the
  // local clock does. The process id keeps apart two runs started in the same second.
  return (folder / ("session-" + std::string(stamp) + "-" + std::to_string(getpid()) + kReplaySuffix)).string();
}

void Sessions::attach(engine::Application& app, AppDelegate& game, const HostOptions& options) {
  engine::InputReceiver& touches = engine::TouchDispatcher::getInstance();
  if (m_recording) {
    // The recording moves into the replay, so from here on it must be read through m_replay.
    m_replay = std::make_unique<SessionReplay>(std::move(*m_recording), touches, game);
    m_recording.reset();
    m_replay->restoreStartState();
    game.setFirstLevel(m_replay->recording().header.firstLevel);
    app.setDelegate(m_replay.get());
    app.setInputReceiver(nullptr);  // a window replay takes no input of its own
    app.setFollowsWindowFocus(false);
    // The hook keeps a reference to `options`, which must therefore outlive the run.
    app.addFrameHook([this, &options] {
      m_replay->afterStep();
      for (const auto& [frame, file] : options.screenshotsAt) {
        if (frame != m_replay->frame()) continue;
        if (screenshotNow(file)) LOG_INFO("replay: frame %lld written to %s", frame, file.c_str());
        else ++m_screenshotFailures;
      }
      // Comes after the pictures, so one asked for at the last frame is still written.
      if (m_replay->outcome() != SessionReplay::Outcome::Playing) engine::Director::getInstance().end();
    });
    return;
  }
  // A map run returns from here, so it is not recorded, even with --record.
  if (!options.map.mapPath.empty()) {
    m_map = std::make_unique<MapPlay>(options.map, options.watch);
    game.setFirstScene([this] { return m_map->firstScene(); });
    app.addFrameHook([this] { m_map->afterStep(); });
    return;
  }
  std::string path = options.record;
  size_t cap = replay::kMostFileBytes;
  // A window without --record still records itself, with its own size cap; a headless run is
  // recorded only on request.
  if (path.empty() && !options.run.headless) {
    path = windowRecordingPath();
    cap = kWindowSessionBytes;
  }
  if (path.empty()) return;
  // Zero is a seed like any other; only a negative value falls back to the fixed seed, if there is
  // one.
  const std::optional<uint64_t> seed =
      options.seed >= 0 ? std::optional<uint64_t>(options.seed) : RandomSource::fixedSeed();
  const std::string language = options.run.language.empty() ? app.getCurrentLanguage() : options.run.language;
  m_recorder = std::make_unique<SessionRecorder>(touches, game);
  // The application is pointed at the recorder only after a successful start. On failure it can be
  // dropped at once, and the game runs on unrecorded.
  if (!m_recorder->start(path, SessionRecorder::startState(seed, language, options.level), cap)) {
    m_recorder.reset();
    return;
  }
  LOG_INFO("replay: recording the session to %s", path.c_str());
  app.setDelegate(m_recorder.get());
  app.setInputReceiver(m_recorder.get());
  app.addFrameHook([this] { m_recorder->afterStep(); });
}

int Sessions::finish(int code, const HostOptions& options) {
  if (m_recorder) m_recorder->finish();
  // A map that did not load once fails the run, but an earlier error code is kept.
  if (m_map && !m_map->everLoaded() && code == 0) code = 1;
  if (!m_replay) return code;
  switch (m_replay->outcome()) {
    case SessionReplay::Outcome::Diverged:
      std::fprintf(stderr, "lumora: %s\n", m_replay->divergence().c_str());
      // A divergence outranks whatever code the run ended with.
      return 3;
    case SessionReplay::Outcome::Matched:
      std::printf("replay matches: %d checkpoints\n", m_replay->checkpointsMatched());
      break;
    case SessionReplay::Outcome::Playing:
      std::fprintf(stderr, "lumora: the run ended at frame %lld, before the replay's end at frame %lld\n",
                   static_cast<long long>(m_replay->frame()),
                   static_cast<long long>(m_replay->recording().lastFrame()));
      return code == 0 ? 1 : code;
  }
  // Only a matched replay gets here. Frames after its end had no hook call to count them: with an
  // end at frame 500, a picture for frame 600 is counted as failed here.
  for (const auto& [frame, file] : options.screenshotsAt) {
    if (frame > m_replay->frame()) {
      std::fprintf(stderr, "lumora: no frame %lld to write to %s: the replay ends at frame %lld\n", frame, file.c_str(),
                   static_cast<long long>(m_replay->frame()));
      ++m_screenshotFailures;
    }
  }
  return code == 0 && m_screenshotFailures > 0 ? 1 : code;
}

}  // namespace host
