// lumora-tool calibrate from the outside: a bad argument is one line and exit 2; a small run writes
// the CSV (one row per level and policy), the per-game rows and the plot, with the map-file form
// playing the map with the level's record; a game ends the same whatever was played before it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ToolRun {
  int status = -1;
  std::string err;
};

// Runs the tool with `args`; its exit status and its stderr.
ToolRun calibrate(const std::string& args) {
  static int calls = 0;
  const std::string errFile = testing::TempDir() + "calibrate-stderr-" + std::to_string(getpid()) + "-" +
                              std::to_string(++calls) + ".txt";
  const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + LUMORA_TOOL_PATH + " calibrate " + args +
                              " > /dev/null 2> '" + errFile + "'";
  ToolRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(errFile);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(errFile.c_str());
  return run;
}

std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(CalibrateCommand, ABadArgumentIsOneLineAndExitTwo) {
  const char* bad[] = {"",          "0",           "5-3",          "1,,2",        "abc",
                       "1 --games 0", "1 --policy best", "1 --jobs x",   "1 --pace 0", "1 --seed -4",
                       "1 --games",  "1 2",         "--map /nonexistent.tmx --stage 3", "--map x.tmx",
                       "1 --stage 4", "99999"};
  for (const char* args : bad) {
    const ToolRun run = calibrate(args);
    EXPECT_EQ(run.status, 2) << "'" << args << "'";
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "'" << args << "': " << run.err;
  }
}

TEST(CalibrateCommand, WritesOneRowPerLevelAndPolicyTheGamesAndThePlot) {
  const std::string dir = testing::TempDir() + "calibrate-run-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(dir);
  const ToolRun run = calibrate("1,91 --games 3 --jobs 2 --policy greedy,random --csv " + dir + "c.csv --games-csv " +
                            dir + "g.csv --plot " + dir + "p.png");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> csv = lines(dir + "c.csv");
  ASSERT_EQ(csv.size(), 5u);
  EXPECT_EQ(csv[0],
            "level,goal,policy,games,wins,pass_rate,ci_low,ci_high,median_moves,stars0,stars1,stars2,stars3,"
            "ends_goal,ends_moves,ends_time,ends_timebomb,ends_shuffles,seconds");
  EXPECT_EQ(csv[1].rfind("1,1,greedy,3,", 0), 0u) << csv[1];
  EXPECT_EQ(csv[2].rfind("1,1,random,3,", 0), 0u) << csv[2];
  EXPECT_EQ(csv[3].rfind("91,4,greedy,3,", 0), 0u) << csv[3];
  EXPECT_EQ(csv[4].rfind("91,4,random,3,", 0), 0u) << csv[4];
  EXPECT_EQ(lines(dir + "g.csv").size(), 13u) << "a header and twelve games";
  EXPECT_GT(std::filesystem::file_size(dir + "p.png"), 1000u);
  EXPECT_NE(run.err.find("12 games in"), std::string::npos) << run.err;

  // The same map file played with its own record gives the same games.
  const ToolRun map =
      calibrate(std::string("--map ") + LUMORA_TEST_FIXTURES + "/../../assets/share/map/1.tmx --stage 1 --games 3 --jobs 1 --csv " + dir + "m.csv");
  ASSERT_EQ(map.status, 0) << map.err;
  const std::vector<std::string> mapCsv = lines(dir + "m.csv");
  ASSERT_EQ(mapCsv.size(), 2u);
  EXPECT_EQ(mapCsv[1].substr(0, mapCsv[1].rfind(',')), csv[1].substr(0, csv[1].rfind(',')));
  std::filesystem::remove_all(dir);
}

// A game's rows of the per-game file, without the seconds each took: the level, policy, game number
// and everything the game came to.
std::vector<std::string> gameRowsOfLevel(const std::string& path, const std::string& level) {
  std::vector<std::string> rows;
  for (const std::string& line : lines(path)) {
    if (line.rfind(level + ",", 0) == 0) rows.push_back(line.substr(0, line.rfind(',')));
  }
  return rows;
}

// A worker plays its games one after another in one process, keeping what it can across them
// (layouts, fonts, tile sets, textures); a game must come out the same played first or after others.
TEST(CalibrateCommand, AGamePlayedAfterOthersInTheSameProcessEndsAsWhenPlayedFirst) {
  const std::string dir = testing::TempDir() + "calibrate-order-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(dir);
  const ToolRun alone = calibrate("50 --games 4 --jobs 1 --policy greedy,random --games-csv " + dir + "alone.csv");
  ASSERT_EQ(alone.status, 0) << alone.err;
  const ToolRun after =
      calibrate("45,50 --games 4 --jobs 1 --policy greedy,random --games-csv " + dir + "after.csv");
  ASSERT_EQ(after.status, 0) << after.err;
  const std::vector<std::string> first = gameRowsOfLevel(dir + "alone.csv", "50");
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(gameRowsOfLevel(dir + "after.csv", "50"), first);
  std::filesystem::remove_all(dir);
}

}  // namespace
