// CalibratePlot: the calibration as a picture — pass rate by level for each policy, the planned
// curve with its band, goal types coloured, walls marked.
#pragma once

#include <string>
#include <vector>

#include "runners/CalibrationTally.h"

// Writes the plot as a PNG; false when it cannot be written.
bool drawCalibrationPlot(const std::vector<calibration::LevelTally>& tallies, const std::string& path);
