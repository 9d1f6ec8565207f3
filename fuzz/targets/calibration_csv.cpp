// Fuzz target: a calibration CSV ("lumora-tool curve --check FILE.csv") read back into level figures,
// then judged and tabled as the check does.
#include <string>

#include "FuzzSupport.h"
#include "runners/CurveCheck.h"

LUMORA_FUZZ_TARGET {
  std::string error;
  const auto rows = calibration::parseCalibrationCsv(fuzzsupport::textOf(data, size), error);
  if (!rows) return 0;
  (void)calibration::judgeCurve(*rows).headline();
  (void)calibration::decadeTable(*rows);
  return 0;
}
