#pragma once

#include <string>

namespace quarry {

// The two headless launch modes, entered from main() before any Qt application object exists.
// Each makes its own QApplication on the offscreen platform at 96 dpi, keeps every preference
// in memory with the defaults (the user's file is neither read nor written, so results do not
// depend on the user's settings), starts no background service and probes nothing but
// loopback. Both return the process's exit code.

// "SELF-TEST PASSED" on standard output and 0, or "SELF-TEST FAILED: " and the failed check
// on standard error and 1.
int runSelfTestMode(int& argc, char** argv);

// Renders the view named by `view` to a PNG file at `outputPath`.
int runSnapshotMode(int& argc, char** argv, const std::string& outputPath, const std::string& view);

} // namespace quarry
