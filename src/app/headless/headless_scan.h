#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/io/text_sink.h"
#include "core/model/scan_event.h"
#include "core/model/scan_profile.h"

namespace quarry {

// The engine operations the headless scan uses, so tests can run the command on scripted
// events. `engine()` gives the real pipeline, port scanner and banner probe.
struct HeadlessScanServices {
    using EventHandler = std::function<void(const ScanEvent&)>;

    // Runs one scan and hands every event to the handler, in order, until the stream ends.
    std::function<void(const std::vector<std::string>& addresses, ScanProfile profile,
                       const EventHandler& onEvent)>
        scan;
    // The open ports among `ports`, ascending.
    std::function<std::vector<int>(const std::string& ip, const std::vector<int>& ports,
                                   int timeoutMs)>
        probePorts;
    // A web title or SSH banner, or nothing.
    std::function<std::optional<std::string>(const std::string& ip,
                                             const std::vector<int>& openPorts)>
        fetchBanner;

    static HeadlessScanServices engine();
};

// `quarrymap --scan ARGS`: one complete scan without a window. `arguments` are those after
// "--scan". Messages, progress and the summary go to `err`; the rendered result alone goes to
// `out` or to the --output file. Returns the exit code: 0 written, 1 invalid argument,
// 2 runtime error (rendering, the output file, or `out` refused the write).
int runHeadlessScan(std::span<const std::string> arguments, TextSink& out, TextSink& err,
                    const HeadlessScanServices& services = HeadlessScanServices::engine());

} // namespace quarry
