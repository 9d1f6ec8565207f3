// lumora-tool soak: seeded random games over the stored levels, headless on the virtual clock, with the
// board's invariants checked after every settled move (one piece per cell, pieces only on the board's
// shape, a score that never falls, moves that only run down, goal counters never below zero, the move
// lock free at rest). Prints each fault as found, a line per game with --verbose, and a
// summary; the exit status is 1 when anything broke.
#include <chrono>
#include <cstdio>
#include <string>
#include <algorithm>
#include <vector>

#include "HeadlessSession.h"
#include "ToolCommand.h"
#include "progress/GameData.h"
#include "runners/Soak.h"

namespace {

constexpr const char* kUsage =
    "usage: lumora-tool soak [--levels A-B] [--every N] [--seeds K] [--first-seed S] [--moves N] [--verbose]\n"
    "                        [--assets DIR]\n"
    "  plays K seeded random games (seeds S, S+1, ...; default one game, seed 1) of every Nth stored level\n"
    "  from A to B (default every level), checking the board after every settled move; at most N moves\n"
    "  a game (default 500). A game is the one `lumora-tool autoplay LEVEL --seed SEED` plays.\n";

using tool::parseNumber;

bool parseRange(const std::string& text, long& first, long& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return parseNumber(text.c_str(), 1, 100000, first) && (last = first, true);
  return parseNumber(text.substr(0, dash).c_str(), 1, 100000, first) &&
         parseNumber(text.substr(dash + 1).c_str(), first, 100000, last);
}

struct SoakArgs {
  long first = 1, last = 0, every = 1, seeds = 1, firstSeed = 1, moves = 500;
  bool verbose = false;
  std::string assets;
};

bool parseArgs(int argc, char** argv, SoakArgs& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    bool ok = true;
    if (arg == "--levels") {
      ok = hasValue && parseRange(argv[++i], args.first, args.last);
    } else if (arg == "--every") {
      ok = hasValue && parseNumber(argv[++i], 1, 100000, args.every);
    } else if (arg == "--seeds") {
      ok = hasValue && parseNumber(argv[++i], 1, 100000, args.seeds);
    } else if (arg == "--first-seed") {
      ok = hasValue && parseNumber(argv[++i], 0, 0xffffffffL, args.firstSeed);
    } else if (arg == "--moves") {
      ok = hasValue && parseNumber(argv[++i], 1, 100000, args.moves);
    } else if (arg == "--verbose") {
      args.verbose = true;
    } else if (arg == "--assets") {
      ok = hasValue;
      if (ok) args.assets = argv[++i];
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "lumora-tool soak: bad argument %s\n%s", arg.c_str(), kUsage);
      return false;
    }
  }
  return true;
}

// Levels A..B of the catalogue, every Nth from A on; B defaults to the catalogue's last level.
std::vector<int> chosenLevels(const SoakArgs& args) {
  const long stored = static_cast<long>(GameData::getInstance()->levels().size()) - 1;
  const long last = args.last > 0 ? std::min(args.last, stored) : stored;
  std::vector<int> levels;
  for (long level = args.first; level <= last; level += args.every) levels.push_back(static_cast<int>(level));
  return levels;
}

int soakMain(int argc, char** argv) {
  SoakArgs args;
  if (!parseArgs(argc, argv, args)) return 2;

  const tool::HeadlessSession session(args.assets, argv[0], "soak");
  if (!session.ready()) return 3;

  runners::SoakOptions options;
  options.levels = chosenLevels(args);
  options.seeds.clear();
  for (long i = 0; i < args.seeds; ++i) options.seeds.push_back(static_cast<uint32_t>(args.firstSeed + i));
  options.movesPerGame = static_cast<int>(args.moves);

  const auto start = std::chrono::steady_clock::now();
  const runners::SoakReport report = runners::runSoak(options, [&args](const runners::SoakGame& game) {
    for (const runners::SoakFault& fault : game.faults) {
      std::printf("FAULT level %d seed %u move %d: %s\n", fault.level, fault.seed, fault.move, fault.what.c_str());
    }
    if (args.verbose || !game.faults.empty() || !game.built) {
      const char* outcome = !game.built ? "cannot be built" : game.won ? "won" : game.finished ? "lost" : "undecided";
      std::printf("level %d seed %u: %s, %d moves, score %d%s\n", game.level, game.seed, outcome, game.moves,
                  game.score, game.stuck ? ", no valid swap left" : "");
    }
    std::fflush(stdout);
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soak: %d games over %zu levels, %ld moves, %d won, %d ended with no valid swap, %d not built; "
              "%zu faults; %.1f s (%.0f moves per second)\n",
              report.games, options.levels.size(), report.moves, report.wins, report.stuck, report.unbuilt,
              report.faults.size(), seconds, seconds > 0 ? report.moves / seconds : 0.0);

  return report.faults.empty() && report.unbuilt == 0 ? 0 : 1;
}

tool::ToolRegistrar registrar{{"soak", "[--levels A-B] [--every N] [--seeds K]  random games, invariants after every move",
                               &soakMain}};

}  // namespace
