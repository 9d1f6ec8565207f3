// lumora-tool soak from the outside: a bad argument is a usage line and exit 2; a short soak over a few
// stored levels plays its games, finds nothing and says so in its summary.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun soak(const std::string& args) {
  const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + LUMORA_TOOL_PATH + " soak " + args + " 2>&1";
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(SoakCommand, ABadArgumentShowsTheUsageAndExitsTwo) {
  for (const char* args : {"--every 0", "--levels 5-3", "--seeds", "--moves x", "7"}) {
    const ToolRun run = soak(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.out.find("usage: lumora-tool soak"), std::string::npos) << args << ": " << run.out;
  }
}

TEST(SoakCommand, AShortSoakPlaysItsGamesAndFindsNothing) {
  const ToolRun run = soak("--levels 1-9 --every 4 --seeds 2 --first-seed 5 --verbose");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("soak: 6 games over 3 levels"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("; 0 faults;"), std::string::npos) << run.out;
  for (const char* game : {"level 1 seed 5:", "level 5 seed 6:", "level 9 seed 5:"}) {
    EXPECT_NE(run.out.find(game), std::string::npos) << game << " in " << run.out;
  }
  EXPECT_EQ(run.out.find("FAULT"), std::string::npos) << run.out;
}

}  // namespace
