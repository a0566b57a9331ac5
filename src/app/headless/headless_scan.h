#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/discovery/port_pass.h"
#include "core/io/text_sink.h"
#include "core/model/scan_event.h"
#include "core/model/scan_profile.h"

namespace quarry {

// The engine operations the headless scan uses, so tests can run the command on scripted
// events and probes. `engine()` gives the real pipeline and the port pass on the real probes.
struct HeadlessScanServices {
    using EventHandler = std::function<void(const ScanEvent&)>;

    // Runs one scan and hands every event to the handler, in order, until the stream ends.
    std::function<void(const std::vector<std::string>& addresses, ScanProfile profile,
                       const EventHandler& onEvent)>
        scan;
    // The ports and banners of the found hosts, a window of hosts at a time; on the system's
    // probes unless a test scripts them.
    PortPass portPass;

    static HeadlessScanServices engine();
};

// `quarrymap --scan ARGS`: one complete scan without a window. `arguments` are those after
// "--scan". Messages, progress and the summary go to `err`; the rendered result alone goes to
// `out` or to the --output file. Returns the exit code: 0 written, 1 invalid argument,
// 2 runtime error (rendering, the output file, or `out` refused the write).
int runHeadlessScan(std::span<const std::string> arguments, TextSink& out, TextSink& err,
                    const HeadlessScanServices& services = HeadlessScanServices::engine());

} // namespace quarry
