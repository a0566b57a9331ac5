#pragma once

#include "app/model/files/latest_file_work.h"
#include "core/model/host.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace quarry {

class FrozenHostList;
class ScanHosts;

// A job on a file made of the hosts listed when it is asked, as a save or an export is. The
// hosts are copied between the window's events, kept as they are now whatever the list does
// meanwhile, and handed to the job's worker, which waits for them. One job at a time; a newer
// one drops the older. Main thread only.
class ListedHostsJob {
public:
    // Runs on the worker with the hosts as they were listed; gives what lands on the main
    // thread.
    using Work =
        std::function<LatestFileWork::Landing(std::vector<Host> listed, std::stop_token stop)>;

    ListedHostsJob(const ScanHosts& hosts, std::function<void()> fileChanged);
    ~ListedHostsJob();

    void start(const std::filesystem::path& file, Work work);
    // The file of the job still to land.
    const std::optional<std::filesystem::path>& file() const { return m_worker->file(); }
    bool idle() const { return m_worker->idle(); }

private:
    const ScanHosts& m_hosts;
    std::unique_ptr<FrozenHostList> m_copy;
    // Last, so that its worker is joined before anything its outcome reaches goes.
    std::unique_ptr<LatestFileWork> m_worker;
};

} // namespace quarry
