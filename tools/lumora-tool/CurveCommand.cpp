// lumora-tool curve: the planned pass rate of levels (the difficulty curve the levels are calibrated
// against), one "level,planned" row each, in percent.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ToolCommand.h"
#include "runners/DifficultyCurve.h"

namespace {

int curveMain(int argc, char** argv) {
  long first = 1, last = 400;
  if (argc > 2) {
    std::fprintf(stderr, "lumora-tool curve: give at most one range FIRST-LAST\n");
    return 2;
  }
  if (argc == 2) {
    char* end = nullptr;
    first = std::strtol(argv[1], &end, 10);
    last = *end == '-' ? std::strtol(end + 1, &end, 10) : first;
    if (*end || first < 1 || last < first || last > 100000) {
      std::fprintf(stderr, "lumora-tool curve: bad range %s (FIRST-LAST, from 1)\n", argv[1]);
      return 2;
    }
  }
  std::printf("level,planned\n");
  for (long level = first; level <= last; ++level) {
    std::printf("%ld,%.1f\n", level, calibration::plannedPassRate(static_cast<int>(level)));
  }
  return 0;
}

tool::ToolRegistrar registrar{{"curve", "[FIRST-LAST]  the planned pass rate of levels, in percent", &curveMain}};

}  // namespace
