#pragma once

#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "app/updater/data_fetcher.h"

namespace quarry {

// The real fetcher: libcurl on one thread per fetch, with TLS verification always on (peer and
// host name), the request's schemes for the address and its redirects, its time-out and its size
// cap. Destroying the fetcher cancels its transfers and waits for their threads.
class CurlDataFetcher final : public DataFetcher {
public:
    // `caFile`: trust these certificates instead of the system's (tests); verification stays on.
    explicit CurlDataFetcher(std::string caFile = {});
    ~CurlDataFetcher() override;

    void fetch(FetchRequest request, std::shared_ptr<std::atomic<bool>> cancelled,
               Completion done) override;

    // The error a failed transfer is told by: its CURLcode `code`, the system's errno of a
    // failed connection and the HTTP status received. The library's own text is English and
    // for developers: it is never shown.
    static UpdaterError transferError(int code, int osError, long httpStatus);

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void joinFinishedJobs();

    std::string m_caFile;
    std::mutex m_mutex;
    std::list<Job> m_jobs;
};

} // namespace quarry
