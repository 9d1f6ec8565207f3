// lumora-tool autoplay: the random-play bot. Plays a stored level headless with uniformly random valid
// swaps through the real code paths on the virtual clock, printing per move the score and the combo
// depth, and at the end the moves per second: over the whole run (first loads of pictures and sounds
// included) and at the median move. The clock jumps from event to event (--frames steps
// it frame by frame: the same game, slower).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HeadlessSession.h"
#include "ToolCommand.h"
#include "runners/AutoPlay.h"
#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "progress/GameData.h"

namespace {

constexpr const char* kUsage =
    "usage: lumora-tool autoplay LEVEL [--seed S] [--moves N] [--frames] [--assets DIR]\n"
    "  plays up to N random valid swaps (default 20) on stored level LEVEL; S seeds the level and the bot;\n"
    "  --frames steps the clock frame by frame instead of jumping from event to event\n";

using tool::parseNumber;

struct AutoplayOptions {
  long level = 0, seed = 1, moves = 20;
  std::string assets;
  engine::Director::Clock clock = engine::Director::Clock::Jump;
};

// The command line; false (the fault printed with the usage) on a bad argument or no level.
bool parseAutoplayOptions(int argc, char** argv, AutoplayOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    bool ok = true;
    if (arg == "--seed") {
      ok = hasValue && parseNumber(argv[++i], 0, 0xffffffffL, o.seed);
    } else if (arg == "--moves") {
      ok = hasValue && parseNumber(argv[++i], 1, 1000000, o.moves);
    } else if (arg == "--frames") {
      o.clock = engine::Director::Clock::Frames;
    } else if (arg == "--assets") {
      ok = hasValue;
      if (ok) o.assets = argv[++i];
    } else if (o.level == 0) {
      ok = parseNumber(argv[i], 1, 100000, o.level);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "lumora-tool autoplay: bad argument %s\n%s", arg.c_str(), kUsage);
      return false;
    }
  }
  if (o.level == 0) {
    std::fprintf(stderr, "lumora-tool autoplay: give a LEVEL\n%s", kUsage);
    return false;
  }
  return true;
}

// Plays up to o.moves random valid swaps once the intro is over, a line per move, then the totals.
void playRandomMoves(GameScene& screen, const AutoplayOptions& o) {
  engine::Director& director = engine::Director::getInstance();
  director.advanceUntil([&screen, &director] { return screen.turn.hasShowIn && director.isAtRest(); }, 30);
  autoplay::Picker picker(static_cast<uint32_t>(o.seed));
  int played = 0;
  double seconds = 0;  // playing only, not printing
  std::vector<double> perMove;
  for (; played < o.moves && !screen.outcome.finished && !screen.outcome.isFinish; ++played) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<autoplay::Swap> swaps = autoplay::validSwaps(screen);
    if (swaps.empty()) break;
    const autoplay::Swap swap = swaps[picker.pick(swaps.size())];
    const bool rested = autoplay::playSwap(screen, swap, 120, o.clock);
    perMove.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    seconds += perMove.back();
    std::printf("move %d: swap %d,%d %d,%d score %d combo %d%s\n", played + 1, swap[0], swap[1], swap[2],
                swap[3], screen.goals.score, screen.turnCombo(), rested ? "" : " (not at rest)");
  }
  double median = 0;
  if (!perMove.empty()) {
    std::nth_element(perMove.begin(), perMove.begin() + perMove.size() / 2, perMove.end());
    median = perMove[perMove.size() / 2];
  }
  std::printf(
      "moves %d, score %d, %.0f moves per second, %.0f at the median move (%s)\n", played, screen.goals.score,
      seconds > 0 ? played / seconds : 0.0, median > 0 ? 1 / median : 0.0,
      o.clock == engine::Director::Clock::Jump ? "clock jumping from event to event" : "frame by frame");
}

int autoplayMain(int argc, char** argv) {
  AutoplayOptions options;
  if (!parseAutoplayOptions(argc, argv, options)) return 2;
  const tool::HeadlessSession session(options.assets, argv[0], "autoplay");
  if (!session.ready()) return 3;
  RandomSource::setFixedSeed(static_cast<uint64_t>(options.seed));
  GameData::getInstance()->setMaxLevel(static_cast<int>(options.level));
  int code = 0;
  {
    engine::RefPtr<engine::Scene> scene = GameScene::createScene(static_cast<int>(options.level));
    GameScene* screen =
        scene && !scene->getChildren().empty() ? dynamic_cast<GameScene*>(scene->getChildren()[0].get()) : nullptr;
    if (!screen || !screen->map.tileMap) {
      std::fprintf(stderr, "lumora-tool autoplay: level %ld cannot be built\n", options.level);
      code = 3;
    } else {
      engine::Director::getInstance().runWithScene(scene.get());
      playRandomMoves(*screen, options);
    }
    engine::Director::getInstance().reset();
  }
  return code;
}

tool::ToolRegistrar registrar{{"autoplay", "LEVEL [--seed S] [--moves N]  random valid swaps, score and combo per move",
                               &autoplayMain}};

}  // namespace
