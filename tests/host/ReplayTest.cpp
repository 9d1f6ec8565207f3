// Recorded sessions replay bit for bit: a window session on a virtual X display and a headless one
// that goes to the background and back both replay headless to their last checkpoint; a drag moved
// by one cell is caught at its move; a damaged or newer file is refused with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/HostRun.h"

namespace {

// Records sessions with the host, replays them headless and compares exit codes and printed lines.
// runLumora runs the host through the shell, replayHeadless builds on it, and lines and countLines
// take recordings and reports apart. The ReplayTest cases share one recording made before the
// first of them, so they must leave it unchanged and write altered copies under other names. The
// other tests use folders of their own. The number of checkpoints counted in a recording is the
// number a matching replay has to print.
const std::string kScript = std::string(LUMORA_TEST_FIXTURES) + "/host/replay_level45.json";
// kScript must stay defined above this, since globals in one file are initialised from top to
// bottom. The leading space lets the options follow a file name directly.
const std::string kGame = " --level 45 --seed 7 --exit-after-script --script " + kScript;
constexpr float kCell = 35;

struct HostResult {
  int code = -1;
  std::string out, err;
};

std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the host in `dir` (its working folder) with `args`, `prefix` before it on the command line.
HostResult runLumora(const std::string& dir, const std::string& args, const std::string& prefix = "") {
  // `prefix` stands right before the host's path, so it can be a wrapper such as env or xvfb-run,
  // and it must end in a space. Each run in the same folder overwrites out.txt and err.txt, which
  // is why their text is copied into the result at once.
  const std::string cmd = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy " + prefix + LUMORA_HOST_PATH + " " + args +
                          " >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(dir + "/out.txt"), readText(dir + "/err.txt")};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline drops the line ends, and a final newline adds no empty last line: "a\nb\n" gives two
  // lines and an empty text none.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

int countLines(const std::string& text, const std::string& part) {
  int n = 0;
  // Adds one for a line that holds `part`, however often it occurs in that line.
  for (const std::string& line : lines(text)) n += line.find(part) != std::string::npos;
  return n;
}

std::string replayHeadless(const std::string& dir, const std::string& file, HostResult& run,
                           const std::string& extra = "") {
  // `extra` is appended straight to the file name, so it must start with a space. The full result
  // goes out through `run`; the returned string joins both outputs.
  run = runLumora(dir, "--headless --replay " + file + extra);
  return run.out + run.err;
}

// The replay of a headless recording of the fixture script, made once for the cases below.
class ReplayTest : public ::testing::Test {
 protected:
  // Runs once, before the first case and outside any test, so freshDir falls back to the process
  // id for the folder's name. A failed recording is not reported here; the cases therefore check
  // s_run.code first.
  static void SetUpTestSuite() {
    s_dir = pathtest::freshDir("_recorded");
    s_run = runLumora(s_dir, "--headless --data-dir data --record session.replay" + kGame);
    s_file = readText(s_dir + "/session.replay");
  }
  static inline std::string s_dir, s_file;
  static inline HostResult s_run;
};

TEST_F(ReplayTest, AHeadlessSessionAcrossBackgroundAndForegroundReplaysToItsLastCheckpoint) {
  ASSERT_EQ(s_run.code, 0) << s_run.err;
  const int checkpoints = countLines(s_file, "\"check\":");
  EXPECT_GE(checkpoints, 6) << "every drag of the script settles a move";
  EXPECT_EQ(countLines(s_file, "\"background\":true"), 1);
  EXPECT_EQ(countLines(s_file, "\"foreground\":true"), 1);
  HostResult replay;
  // Removes any earlier picture, so the size check below can only pass on one written by this
  // replay.
  std::remove((s_dir + "/at300.png").c_str());
  replayHeadless(s_dir, "session.replay", replay, " --screenshot-at 300 at300.png");
  EXPECT_EQ(replay.code, 0) << replay.err;
  // The whole output is compared, so an extra line or a different count fails the case.
  EXPECT_EQ(replay.out, "replay matches: " + std::to_string(checkpoints) + " checkpoints\n");
  EXPECT_GT(readText(s_dir + "/at300.png").size(), 1000u) << "the picture taken during the replay";
}

TEST_F(ReplayTest, ADragMovedByOneCellIsCaughtAtItsMove) {
  ASSERT_EQ(s_run.code, 0) << s_run.err;
  // The drag after checkpoint 3 is move 4 (the taps in the background before it move nothing): its
  // finger goes down one cell to the left.
  std::vector<std::string> file = lines(s_file);
  // The comma in the searched text matters: without it, checkpoint 30 would match as well as 3.
  size_t at = 0;
  while (at < file.size() && file[at].find("\"check\":3,") == std::string::npos) ++at;
  bool moving = false;
  for (; at < file.size(); ++at) {
    std::string& line = file[at];
    // Until the drag is found, only a "down" line counts, and only if the next line holds a
    // "move"; this passes over taps. From then on any line with an array starting with 0 is
    // shifted, up to and including the "up".
    const size_t touch = line.find(moving ? "\":[0," : "\"down\":[0,");
    const bool startsDrag = at + 1 < file.size() && file[at + 1].find("\"move\"") != std::string::npos;
    if (touch == std::string::npos || (!moving && !startsDrag)) continue;
    // x is the text between the first two commas after the match. In "down":[0,100,200] that is
    // 100, which becomes 65.000000 once kCell is taken off. Shifting the whole drag by the same
    // amount keeps its length and direction.
    const size_t x = line.find(',', touch) + 1, end = line.find(',', x);
    line.replace(x, end - x, std::to_string(std::stof(line.substr(x, end - x)) - kCell));
    // Leaving the loop here keeps `at` inside the file; running off the end instead makes it equal
    // to the size, which the assertion below catches.
    if (moving && line.find("\"up\"") != std::string::npos) break;
    moving = true;
  }
  ASSERT_LT(at, file.size()) << "the recording has a fourth drag";
  std::ofstream moved(s_dir + "/moved.replay");
  for (const std::string& line : file) moved << line << "\n";
  // The stream lives until the end of the test, so it is closed by hand to get all lines on disk
  // before the host reads them.
  moved.close();

  HostResult replay;
  replayHeadless(s_dir, "moved.replay", replay);
  // A replay that diverges exits with 3, apart from 2 for a file that is refused.
  EXPECT_EQ(replay.code, 3) << replay.err;
  EXPECT_EQ(countLines(replay.err, "lumora: replay diverged at move 4, frame "), 1) << replay.err;
  EXPECT_EQ(countLines(replay.err, "recorded "), 1);
  EXPECT_EQ(replay.out, "");
}

TEST_F(ReplayTest, ADamagedOrNewerFileIsRefusedWithOneLine) {
  ASSERT_EQ(s_run.code, 0) << s_run.err;
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::string newer = s_file;
  // 11 is the length of "version":1 with its quotes, so just the number changes. If the text were
  // absent, replace would throw and the case would fail.
  newer.replace(newer.find("\"version\":1"), 11, "\"version\":2");
  // The damaged copy keeps the first half of the recording and one byte more: 501 bytes of 1000.
  const Case cases[] = {
      {"damaged.replay", s_file.substr(0, s_file.size() / 2 + 1), "cut short"},
      {"newer.replay", newer, "line 1: made by a newer game (format version 2; this game reads 1)"},
  };
  for (const Case& c : cases) {
    std::ofstream(s_dir + "/" + c.name) << c.bytes;
    HostResult replay;
    replayHeadless(s_dir, c.name, replay);
    EXPECT_EQ(replay.code, 2) << c.name;
    EXPECT_EQ(lines(replay.err).size(), 1u) << replay.err;
    EXPECT_NE(replay.err.find(std::string("lumora: ") + c.name + " cannot be replayed: "), std::string::npos) << replay.err;
    EXPECT_NE(replay.err.find(c.reason), std::string::npos) << replay.err;
  }
}

// No seed given: each level seeds from the wall clock, which the recording pins and replays.
TEST(UnseededReplay, TheFirstTimePlayersPathReplaysOnTheRecordedClock) {
  const std::string dir = pathtest::freshDir();
  // A LUMORA_SEED set in the tester's environment is removed, or the session might not be
  // unseeded.
  const HostResult recorded =
      runLumora(dir, "--headless --data-dir data --record path.replay --script " + std::string(LUMORA_TEST_FIXTURES) +
                         "/../host/first_time.json",
                "env -u LUMORA_SEED ");
  ASSERT_EQ(recorded.code, 0) << recorded.err;
  const std::string file = readText(dir + "/path.replay");
  // Confirms that the recording holds no seed; with one, the match below would say nothing about
  // the clock.
  EXPECT_NE(file.find("\"seed\":null"), std::string::npos);
  const int checkpoints = countLines(file, "\"check\":");
  EXPECT_GE(checkpoints, 3) << "the path plays level 1's moves";
  HostResult replay;
  replayHeadless(dir, "path.replay", replay);
  EXPECT_EQ(replay.code, 0) << replay.err;
  EXPECT_EQ(replay.out, "replay matches: " + std::to_string(checkpoints) + " checkpoints\n");
}

// Each case needs exit code 2 and its reason in the first line of the error output. None of the
// named files is created in the fresh folder, and the last case relies on that: its options are
// valid and just the recording is absent.
TEST(ReplayOptions, OptionsThatDoNotGoTogetherAreRefusedBeforeAnythingRuns) {
  const std::string dir = pathtest::freshDir();
  struct Case {
    const char* args;
    const char* reason;
  };
  const Case cases[] = {
      {"--replay a.replay --script s.json", "--replay plays a recording as it was"},
      {"--replay a.replay --seed 3", "--replay takes the seed and the language from the recording"},
      {"--screenshot-at 5 a.png", "--screenshot-at goes with --replay"},
      {"--replay a.replay --screenshot-at five a.png", "--screenshot-at needs a frame number and a file"},
      {"--map m.tmx", "--map needs --stage N"},
      {"--stage 3 --watch", "--stage, --watch and the level's fields go with --map"},
      {"--map m.tmx --stage 3 --record r.replay", "--map plays a map file: it takes no --level or --record"},
      {"--map m.tmx --stage 3 --colours 9", "--colours needs a count from 3 to 6"},
      {"--replay absent.replay", "lumora: absent.replay cannot be replayed: cannot open the file"},
  };
  for (const Case& c : cases) {
    const HostResult run = runLumora(dir, std::string("--headless ") + c.args);
    EXPECT_EQ(run.code, 2) << c.args;
    // With no error output there is no first line to index, so npos is compared with itself and
    // the check fails cleanly.
    EXPECT_NE(lines(run.err).empty() ? std::string::npos : lines(run.err)[0].find(c.reason), std::string::npos)
        << c.args << ": " << run.err;
  }
}

TEST(WindowReplay, AWindowSessionOnAVirtualDisplayReplaysHeadlessAtEveryCheckpoint) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string dir = pathtest::freshDir();
  // The prefix drops a preset SDL video driver and then starts the host under xvfb-run, so the
  // session is recorded from a real window.
  const HostResult window = runLumora(dir, "--data-dir data --record window.replay" + kGame,
                               "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 800x1000x24' ");
  ASSERT_EQ(window.code, 0) << window.err;
  const std::string file = readText(dir + "/window.replay");
  const int checkpoints = countLines(file, "\"check\":");
  EXPECT_GE(checkpoints, 6);
  // The end line shows that the window session closed its recording properly before it is
  // replayed.
  EXPECT_EQ(countLines(file, "\"end\":true"), 1);
  HostResult replay;
  replayHeadless(dir, "window.replay", replay);
  EXPECT_EQ(replay.code, 0) << replay.err;
  EXPECT_EQ(replay.out, "replay matches: " + std::to_string(checkpoints) + " checkpoints\n");
}

}  // namespace
