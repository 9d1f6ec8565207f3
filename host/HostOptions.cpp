// HostOptions: strict parsing, so a typo is reported instead of silently ignored.
#include "HostOptions.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "StartChecks.h"

namespace host {
namespace {

// Reads a whole decimal number within min..max, both included. out is written only on success, so
// a caller's earlier value survives a refusal.
bool parseInt(const char* text, long long min, long long max, long long& out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  // An empty text and trailing characters such as "12x" are refused. strtoll clamps a number too
  // big for it to the limits of long long, which the range check then turns down for the bounds
  // used in this file.
  if (!*text || *end || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace

// This list is kept by hand apart from the option tables below, so a new option needs an entry in
// both.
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

// The --map line of hostUsage speaks of "the fields below", so this text belongs after it.
const char* hostMapFieldUsage() { return LevelFields::usage(); }

namespace {

// Options that only make sense together, checked once every option is read.
bool checkCombinations(const HostOptions& o, std::string& error) {
  // True when anything was given that only has meaning for a map file. A stage of 0 counts as not
  // given, which is why --stage accepts nothing below 1.
  const bool mapFields = o.map.stage > 0 || o.watch || o.map.fields.moves || o.map.fields.goal ||
                         o.map.fields.colours || o.map.fields.stars || o.map.fields.fruit || o.map.fields.collect;
  // The first rule that matches supplies the message, so a command line with several clashes
  // reports one of them. The replay rules come first: --replay with --map gets the replay message,
  // whatever --stage says. Only the last branch returns true, and it leaves error untouched.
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

namespace {

// Always returns false, so a parser can set its message and give up in one return statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// One option of the command line: its name, how many values follow it, the message when they
// are missing (null: "NAME needs a value") and what it sets from them.
struct Option {
  const char* name;
  // The parser skips this many arguments after the name, and apply may read values[0] up to
  // values[values - 1].
  int values;
  const char* missing;
  // Returns true when the values were accepted; otherwise it sets error and returns false. A plain
  // function pointer is enough because the lambdas capture nothing, and that also lets the tables
  // be constexpr.
  bool (*apply)(HostOptions& o, char** values, std::string& error);
};

// Switches and options that take their value as it is.
constexpr Option kPlainOptions[] = {
    {"--help", 0, nullptr, [](HostOptions& o, char**, std::string&) { return o.help = true; }},
    {"-h", 0, nullptr, [](HostOptions& o, char**, std::string&) { return o.help = true; }},
    {"--headless", 0, nullptr, [](HostOptions& o, char**, std::string&) { return o.run.headless = true; }},
    {"--exit-after-script", 0, nullptr, [](HostOptions& o, char**, std::string&) { return o.exitAfterScript = true; }},
    {"--unpaced", 0, nullptr, [](HostOptions& o, char**, std::string&) { return o.run.unpaced = true; }},
    {"--watch", 0, nullptr, [](HostOptions& o, char**, std::string&) { return o.watch = true; }},
    {"--screenshot", 1, nullptr, [](HostOptions& o, char** v, std::string&) { return o.run.screenshot = v[0], true; }},
    {"--script", 1, nullptr, [](HostOptions& o, char** v, std::string&) { return o.script = v[0], true; }},
    {"--data-dir", 1, nullptr, [](HostOptions& o, char** v, std::string&) { return o.dataDir = v[0], true; }},
    {"--assets", 1, nullptr, [](HostOptions& o, char** v, std::string&) { return o.assets = v[0], true; }},
    {"--record", 1, nullptr, [](HostOptions& o, char** v, std::string&) { return o.record = v[0], true; }},
    {"--replay", 1, nullptr, [](HostOptions& o, char** v, std::string&) { return o.replay = v[0], true; }},
    {"--map", 1, nullptr, [](HostOptions& o, char** v, std::string&) { return o.map.mapPath = v[0], true; }},
    {"--frame-stats", 1, nullptr, [](HostOptions& o, char** v, std::string&) { return o.frameStats = v[0], true; }},
};

// Options whose value is checked.
constexpr Option kCheckedOptions[] = {
    {"--frames", 1, "--frames needs a count",
     [](HostOptions& o, char** v, std::string& error) {
       long long n = 0;
       // Zero is accepted. The upper bound of 100 million fits an int, so the cast below loses
       // nothing.
       if (!parseInt(v[0], 0, 100000000, n)) return fail(error, "--frames needs a count");
       o.run.frames = static_cast<int>(n);
       return true;
     }},
    {"--scale", 1, nullptr,
     [](HostOptions& o, char** v, std::string& error) {
       const double s = std::atof(v[0]);
       // atof gives 0 for text that does not start with a number, such as "abc", and 0 falls below
       // the lower bound.
       if (s < 0.25 || s > 4) return fail(error, "--scale must lie between 0.25 and 4");
       o.run.scale = static_cast<float>(s);
       return true;
     }},
    {"--seed", 1, "--seed needs a number",
     [](HostOptions& o, char** v, std::string& error) {
       // The range is that of an unsigned 32-bit number, 0 to 4294967295. parseInt writes straight
       // into o.seed, replacing a seed taken from the environment.
       if (!parseInt(v[0], 0, 0xffffffffLL, o.seed)) return fail(error, "--seed needs a number");
       // Noted apart from the value, because checkCombinations must tell a seed typed on the
       // command line from one set by LUMORA_SEED; only the typed one clashes with --replay.
       o.seedGiven = true;
       return true;
     }},
    {"--lang", 1, nullptr,
     [](HostOptions& o, char** v, std::string& error) {
       // The match is exact and case matters: "EN" is refused.
       if (std::strcmp(v[0], "en") != 0 && std::strcmp(v[0], "zh") != 0)
         return fail(error, std::string("--lang ") + v[0] + " is not a language of the game: choose en or zh");
       o.run.language = v[0];
       o.languageGiven = true;
       return true;
     }},
    {"--level", 1, nullptr,
     [](HostOptions& o, char** v, std::string& error) {
       long long n = 0;
       // Levels start at 1, which leaves o.level > 0 free to mean that --level was given.
       if (!parseInt(v[0], 1, kLastPlayableLevel, n))
         return fail(error, std::string("--level ") + v[0] + " is not a level: choose 1.." +
                                std::to_string(kLastPlayableLevel));
       o.level = static_cast<int>(n);
       return true;
     }},
    {"--screenshot-at", 2, "--screenshot-at needs a frame number and a file",
     [](HostOptions& o, char** v, std::string& error) {
       long long n = 0;
       // An empty file name is refused along with a bad frame number, under the same message.
       if (!parseInt(v[0], 0, 1LL << 31, n) || !*v[1])
         return fail(error, "--screenshot-at needs a frame number and a file");
       // Adds to the list instead of replacing it, so each use of the option asks for one more
       // picture, kept in the order given.
       o.screenshotsAt.emplace_back(n, v[1]);
       return true;
     }},
    {"--stage", 1, "--stage needs a level number",
     [](HostOptions& o, char** v, std::string& error) {
       long long n = 0;
       // Only the number's range is checked here, not whether the catalogue has such a level.
       if (!parseInt(v[0], 1, 100000, n)) return fail(error, "--stage needs a level number");
       o.map.stage = static_cast<int>(n);
       return true;
     }},
};

// Looks for the exact name, so abbreviations do not match. The pointer leads into a constant table
// and stays valid; null tells the caller to try the level's field options next.
const Option* findOption(const std::string& name) {
  for (const Option& option : kPlainOptions)
    if (name == option.name) return &option;
  for (const Option& option : kCheckedOptions)
    if (name == option.name) return &option;
  return nullptr;
}

}  // namespace

// Fills o from the environment, then from the arguments in order, so a later value replaces an
// earlier one. It stops at the first error with a message in error, and o may by then be partly
// filled.
bool parseHostOptions(int argc, char** argv, HostOptions& o, std::string& error) {
  if (const char* seed = std::getenv("LUMORA_SEED")) {
    long long v;
    // A LUMORA_SEED that is malformed or out of range is passed over without a message and o.seed
    // keeps its value.
    if (parseInt(seed, 0, 0xffffffffLL, v)) o.seed = v;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (const Option* option = findOption(arg)) {
      // Checks that the values exist before apply reads them. For "lumora --screenshot-at 5" argc
      // is 3 and i is 1, so 1 + 2 reaches 3 and the option is refused. A switch with no values
      // always passes.
      if (i + option->values >= argc) return fail(error, option->missing ? option->missing : arg + " needs a value");
      if (!option->apply(o, argv + i + 1, error)) return false;
      // Steps over the values only; the loop's own increment steps over the name.
      i += option->values;
    } else if (const int taken = o.map.fields.parseOption(argc, argv, i, error); taken != 0) {
      // A negative count means the option was recognised but its value refused, with the message
      // already in error.
      if (taken < 0) return false;
      // The count includes the option's name, so one is taken off for the loop's increment: a
      // field with one value gives 2 and i moves on by 1 here.
      i += taken - 1;
    } else {
      return fail(error, "unknown option " + arg);
    }
  }
  // Runs last because the rules compare options that may stand in any order on the command line.
  return checkCombinations(o, error);
}

}  // namespace host
