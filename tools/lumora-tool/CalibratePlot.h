// CalibratePlot: the calibration as a picture — pass rate by level for each policy, the planned
// curve with its band, goal types coloured, walls marked.
#pragma once

#include <string>
#include <vector>

#include "runners/CurveCheck.h"

// Writes the plot as a PNG; false when it cannot be written. Its title counts the faults the check
// (judgeCurve) finds in the same figures.
bool drawCalibrationPlot(const std::vector<calibration::LevelFigures>& figures, const std::string& path);
