// lumora-tool curve: the planned pass rate of levels (the difficulty curve the levels are calibrated
// against), one "level,planned" row each, in percent; with --check, a calibration CSV judged against
// it by the same code as the calibration's plot (which it can draw again from the CSV).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "CalibratePlot.h"
#include "ToolCommand.h"
#include "runners/CurveCheck.h"
#include "runners/DifficultyCurve.h"

namespace {

constexpr const char* kUsage =
    "usage: lumora-tool curve [FIRST-LAST]\n"
    "       lumora-tool curve --check FILE.csv [--table] [--plot FILE.png]\n"
    "  --check judges a calibration CSV: each level with a fault, then a summary line; exit 1 when any\n"
    "  level has one. --table adds the per-ten-level table, --plot draws the CSV's plot.\n";

int badArgument(const std::string& what) {
  std::fprintf(stderr, "lumora-tool curve: %s\n", what.c_str());
  return 2;
}

// Prints the levels with faults and the summary; 0 when none has one, 1 otherwise.
int printVerdict(const calibration::CurveVerdict& verdict) {
  for (const auto& level : verdict.levels) {
    if (!level.faults) continue;
    std::printf("level %d: %s (greedy %.1f%% of %d games, planned %.2f%%, %d lost by shuffles)\n",
                level.greedy.level, calibration::faultNames(level.faults).c_str(), level.greedy.passPercent(),
                level.greedy.games, level.planned, level.greedy.shuffles);
  }
  std::printf("%zu levels: %s\n", verdict.levels.size(), verdict.headline().c_str());
  return verdict.passes() ? 0 : 1;
}

int checkMain(int argc, char** argv) {
  std::string csvPath, plotPath;
  bool table = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--table") {
      table = true;
    } else if ((arg == "--check" || arg == "--plot") && i + 1 < argc) {
      (arg == "--check" ? csvPath : plotPath) = argv[++i];
    } else {
      return badArgument("bad argument " + arg + " (see lumora-tool curve --help)");
    }
  }
  if (csvPath.empty()) return badArgument("--check needs a calibration CSV");
  // A path on the command line names a file on disk, never one in the asset search paths.
  std::ifstream in(csvPath, std::ios::binary);
  if (!in) return badArgument("cannot read " + csvPath);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  const auto figures = calibration::parseCalibrationCsv(text, error);
  if (!figures) return badArgument(csvPath + ": " + error);
  if (!plotPath.empty() && !drawCalibrationPlot(*figures, plotPath)) {
    std::fprintf(stderr, "lumora-tool curve: cannot write the plot %s\n", plotPath.c_str());
    return 3;
  }
  if (table) std::fputs(calibration::decadeTable(*figures).c_str(), stdout);
  return printVerdict(calibration::judgeCurve(*figures));
}

int planMain(int argc, char** argv) {
  long first = 1, last = 400;
  if (argc > 2) return badArgument("give at most one range FIRST-LAST");
  if (argc == 2) {
    char* end = nullptr;
    first = std::strtol(argv[1], &end, 10);
    last = *end == '-' ? std::strtol(end + 1, &end, 10) : first;
    if (*end || first < 1 || last < first || last > 100000) {
      return badArgument(std::string("bad range ") + argv[1] + " (FIRST-LAST, from 1)");
    }
  }
  std::printf("level,planned\n");
  for (long level = first; level <= last; ++level) {
    std::printf("%ld,%.1f\n", level, calibration::plannedPassRate(static_cast<int>(level)));
  }
  return 0;
}

int curveMain(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--check") return checkMain(argc, argv);
  }
  return planMain(argc, argv);
}

tool::ToolRegistrar registrar{
    {"curve", "[FIRST-LAST] | --check FILE.csv [--table] [--plot F.png]  the planned pass rates; a calibration judged",
     &curveMain}};

}  // namespace
