#pragma once

#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/updater/updater_error.h"
#include "core/result.h"

namespace quarry {

// One GET request of the updater. The allowed schemes are part of the request: what a release
// document names is never trusted to pick its own protocol.
struct FetchRequest {
    QUrl url;
    std::chrono::milliseconds timeout{15000};
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> schemes{"https"};         // for the address itself
    std::vector<std::string> redirectSchemes{"https"}; // for any redirect it leads to
    std::size_t maxBytes = 1 << 20;                    // a longer body fails the fetch
};

struct FetchResponse {
    std::string body;
    std::optional<int> httpStatus; // absent for a file address
};

using FetchResult = Result<FetchResponse, UpdaterError>;

// The updater's only way out of the process. `done` is called exactly once, from any thread.
// Setting `cancelled` makes a running fetch end soon with an error; the caller decides what a
// late result means.
class DataFetcher {
public:
    using Completion = std::function<void(FetchResult)>;

    virtual ~DataFetcher() = default;
    virtual void fetch(FetchRequest request, std::shared_ptr<std::atomic<bool>> cancelled,
                       Completion done) = 0;
};

} // namespace quarry
