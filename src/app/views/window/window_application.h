#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quarry {

class PreferencesStore;

// The window application: one application model on `preferences` (the user's, from which the
// language was settled) with its services on
// and the real desktop, the main window, the saved scan named on the command line opened once
// the window is up, and the scan and Bonjour browsing stopped at quit. `arguments` are the
// process's own, program path included. Ends the process when the application quits; returns 1
// only when there is no display, after saying so in one line, before Qt is touched.
int runWindowApplication(int& argc, char** argv, const std::vector<std::string>& arguments,
                         std::shared_ptr<PreferencesStore> preferences);

} // namespace quarry
