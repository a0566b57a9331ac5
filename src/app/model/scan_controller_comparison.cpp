#include "app/model/scan_controller.h"

namespace quarry {

// The comparison with a saved baseline and the saved scan on display. The run calls these at
// its start and end; they do nothing until the comparison is kept here.

void ScanController::clearComparisonForRun() {}

void ScanController::recomputeDiff() {}

} // namespace quarry
