// HostOptions: strict parsing, so a typo is reported instead of silently ignored.
#include "HostOptions.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "StartChecks.h"

namespace host {
namespace {

bool parseInt(const char* text, long long min, long long max, long long& out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (!*text || *end || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace

const char* hostUsage() {
  return "usage: lumora [options]\n"
         "  --headless          draw off-screen (no window, virtual clock)\n"
         "  --frames N          run N frames, then exit\n"
         "  --screenshot FILE   write the last frame as PNG\n"
         "  --script FILE       play taps, drags, waits and screenshots from FILE\n"
         "  --exit-after-script end the run once the script has played (a headless run always does)\n"
         "  --unpaced           the window shows frame after frame as fast as they draw, not in real time\n"
         "  --scale S           window size factor of 640 x 960 (default 1)\n"
         "  --seed N            fix the random seed (also LUMORA_SEED)\n"
         "  --lang en|zh        language of the texts\n"
         "  --data-dir DIR      where progress and settings are kept\n"
         "  --assets DIR        the asset root\n"
         "  --level N           open level N straight away\n"
         "  --record FILE       write the session to a replay file (window runs keep their last 5 anyway)\n"
         "  --replay FILE       play a replay file back and check every checkpoint (exit 3 where it differs)\n"
         "  --screenshot-at F FILE  during a replay, write frame F as PNG (may be repeated)\n"
         "  --map FILE.tmx      play a map file with the record of --stage N (and the fields below)\n"
         "  --stage N           the catalogue level whose record (and number) the map is played with\n"
         "  --watch             rebuild the level each time the map file is saved\n"
         "  --frame-stats FILE  write the frame count and the median, 99th percentile and worst frame times as JSON\n";
}

const char* hostMapFieldUsage() { return LevelFields::usage(); }

namespace {

// Options that only make sense together, checked once every option is read.
bool checkCombinations(const HostOptions& o, std::string& error) {
  const bool mapFields = o.map.stage > 0 || o.watch || o.map.fields.moves || o.map.fields.goal ||
                         o.map.fields.colours || o.map.fields.stars || o.map.fields.fruit || o.map.fields.collect;
  if (!o.replay.empty() && (!o.script.empty() || !o.record.empty() || o.level > 0 || !o.map.mapPath.empty()))
    error = "--replay plays a recording as it was: it takes no --script, --record, --level or --map";
  else if (!o.replay.empty() && (o.seedGiven || o.languageGiven))
    error = "--replay takes the seed and the language from the recording: leave out --seed and --lang";
  else if (o.replay.empty() && !o.screenshotsAt.empty())
    error = "--screenshot-at goes with --replay";
  else if (!o.map.mapPath.empty() && o.map.stage <= 0)
    error = "--map needs --stage N: the level whose record the map is played with";
  else if (o.map.mapPath.empty() && mapFields)
    error = "--stage, --watch and the level's fields go with --map";
  else if (!o.map.mapPath.empty() && (o.level > 0 || !o.record.empty()))
    error = "--map plays a map file: it takes no --level or --record";
  else
    return true;
  return false;
}

}  // namespace

bool parseHostOptions(int argc, char** argv, HostOptions& o, std::string& error) {
  if (const char* seed = std::getenv("LUMORA_SEED")) {
    long long v;
    if (parseInt(seed, 0, 0xffffffffLL, v)) o.seed = v;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long long n = 0;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.run.headless = true;
    } else if (arg == "--frames") {
      if (!value(v) || !parseInt(v, 0, 100000000, n)) return error = "--frames needs a count", false;
      o.run.frames = static_cast<int>(n);
    } else if (arg == "--screenshot") {
      if (!value(v)) return false;
      o.run.screenshot = v;
    } else if (arg == "--script") {
      if (!value(v)) return false;
      o.script = v;
    } else if (arg == "--exit-after-script") {
      o.exitAfterScript = true;
    } else if (arg == "--unpaced") {
      o.run.unpaced = true;
    } else if (arg == "--scale") {
      if (!value(v)) return false;
      const double s = std::atof(v);
      if (s < 0.25 || s > 4) return error = "--scale must lie between 0.25 and 4", false;
      o.run.scale = static_cast<float>(s);
    } else if (arg == "--seed") {
      if (!value(v) || !parseInt(v, 0, 0xffffffffLL, n)) return error = "--seed needs a number", false;
      o.seed = n;
      o.seedGiven = true;
    } else if (arg == "--lang") {
      if (!value(v)) return false;
      if (std::strcmp(v, "en") != 0 && std::strcmp(v, "zh") != 0)
        return error = std::string("--lang ") + v + " is not a language of the game: choose en or zh", false;
      o.run.language = v;
      o.languageGiven = true;
    } else if (arg == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (arg == "--assets") {
      if (!value(v)) return false;
      o.assets = v;
    } else if (arg == "--level") {
      if (!value(v)) return false;
      if (!parseInt(v, 1, kLastPlayableLevel, n))
        return error = std::string("--level ") + v + " is not a level: choose 1.." + std::to_string(kLastPlayableLevel),
               false;
      o.level = static_cast<int>(n);
    } else if (arg == "--record") {
      if (!value(v)) return false;
      o.record = v;
    } else if (arg == "--replay") {
      if (!value(v)) return false;
      o.replay = v;
    } else if (arg == "--screenshot-at") {
      if (i + 2 >= argc || !parseInt(argv[i + 1], 0, 1LL << 31, n) || !*argv[i + 2])
        return error = "--screenshot-at needs a frame number and a file", false;
      o.screenshotsAt.emplace_back(n, argv[i + 2]);
      i += 2;
    } else if (arg == "--map") {
      if (!value(v)) return false;
      o.map.mapPath = v;
    } else if (arg == "--stage") {
      if (!value(v) || !parseInt(v, 1, 100000, n)) return error = "--stage needs a level number", false;
      o.map.stage = static_cast<int>(n);
    } else if (arg == "--watch") {
      o.watch = true;
    } else if (arg == "--frame-stats") {
      if (!value(v)) return false;
      o.frameStats = v;
    } else if (const int taken = o.map.fields.parseOption(argc, argv, i, error); taken != 0) {
      if (taken < 0) return false;
      i += taken - 1;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return checkCombinations(o, error);
}

}  // namespace host
