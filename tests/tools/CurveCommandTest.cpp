// lumora-tool curve --check from the outside: a calibration CSV judged by the code that titles the
// calibration's plot — the levels at fault one line each, the summary, the exit status — and a CSV
// that is not one refused in one line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runners/CalibrationTally.h"

namespace {

// Runs the tool's curve command as a child process and judges it by exit status, stdout and stderr
// alone. Each test writes a small calibration CSV with writeCsv, hands its path to curve() and
// checks the ToolRun that comes back. Status 0 is expected when no level is at fault, 1 when some
// level is, and 2 when the argument or the CSV cannot be used.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ToolRun curve(const std::string& args) {
  // The capture files have the same names in every call of this process, so each call reads and
  // removes them before the next one starts.
  const std::string base = testing::TempDir() + "curve-" + std::to_string(getpid());
  const std::string command = std::string(LUMORA_TOOL_PATH) + " curve " + args + " > '" + base + ".out' 2> '" + base + ".err'";
  ToolRun run;
  const int raw = std::system(command.c_str());
  // system() gives a wait status, not the exit code, so it must be unpacked before a test can
  // compare it with 1 or 2.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = slurp(base + ".out");
  run.err = slurp(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return run;
}

// The rows bring their own newlines. The unnamed stream closes at the end of its statement, so the
// file is complete before the tool opens it.
std::string writeCsv(const std::string& name, const std::string& rows) {
  const std::string path = testing::TempDir() + name + "-" + std::to_string(getpid()) + ".csv";
  std::ofstream(path) << calibration::kCsvHeader << "\n" << rows;
  return path;
}

TEST(CurveCommand, ChecksACalibrationCsvAsThePlotCountsIt) {
  // Level 105 at 39 of 40 stands 15.03 points over its plan of 82.47 %: outside, though the plan
  // printed to one decimal (82.5) would put it on the band's edge.
  const std::string csv = writeCsv("curve-check",
                                   "105,1,greedy,40,39,0.975,0.871,0.996,12,1,13,13,13,39,1,0,0,0,3.00\n"
                                   "105,1,random,40,6,0.150,0.071,0.291,12,34,6,0,0,6,34,0,0,0,1.00\n"
                                   "106,2,greedy,40,33,0.825,0.680,0.913,20,7,11,11,11,33,4,0,0,3,3.00\n");
  const std::string plot = testing::TempDir() + "curve-check-" + std::to_string(getpid()) + ".png";
  const ToolRun run = curve("--check " + csv + " --table --plot " + plot);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("| 101-110 | 82 | 90 | 15 | 0 | 1 | 3 |"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("level 105: outside the band (greedy 97.5% of 40 games, planned 82.47%"), std::string::npos)
      << run.out;
  // Level 106 ended 3 of its 40 greedy games by shuffles: 7.5 %, over the 3 % limit, though its
  // pass rate is inside the band.
  EXPECT_NE(run.out.find("level 106: starved over 3%"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 levels: 0 walls under 20%, 1 outside the band, 0 under their floors, 1 starved"),
            std::string::npos)
      << run.out;
  EXPECT_GT(std::filesystem::file_size(plot), 1000u);

  // Level 106 again with those three endings counted under moves (7 and 0 instead of 4 and 3),
  // which alone clears the fault.
  const std::string good = writeCsv("curve-good", "106,2,greedy,40,33,0.825,0.680,0.913,20,7,11,11,11,33,7,0,0,0,3.00\n");
  const ToolRun passing = curve("--check " + good);
  EXPECT_EQ(passing.status, 0) << passing.out;
  EXPECT_EQ(passing.out, "1 levels: 0 walls under 20%, 0 outside the band, 0 under their floors, 0 starved\n");
}

TEST(CurveCommand, ABadCsvOrArgumentIsOneLineAndExitTwo) {
  const std::string bad = writeCsv("curve-bad", "105,1,greedy,40,39\n");
  for (const std::string& args : {"--check " + bad, std::string("--check /nonexistent.csv"), std::string("--check"),
                                  std::string("--check ") + bad + " --colour", std::string("0-5")}) {
    const ToolRun run = curve(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
  }
  EXPECT_NE(curve("--check " + bad).err.find("line 2 has 5 fields, not 19"), std::string::npos);
}

}  // namespace
