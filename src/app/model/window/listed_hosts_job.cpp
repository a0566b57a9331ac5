#include "app/model/window/listed_hosts_job.h"

#include "app/model/hosts/frozen_host_list.h"
#include "core/async/handoff.h"

#include <utility>

namespace quarry {

ListedHostsJob::ListedHostsJob(const ScanHosts& hosts, std::function<void()> fileChanged)
    : m_hosts(hosts), m_worker(std::make_unique<LatestFileWork>()) {
    QObject::connect(m_worker.get(), &LatestFileWork::fileChanged, m_worker.get(),
                     std::move(fileChanged));
}

ListedHostsJob::~ListedHostsJob() = default;

void ListedHostsJob::start(const std::filesystem::path& file, Work work) {
    auto listed = std::make_shared<Handoff<FrozenHosts>>();
    m_worker->start(
        file, [listed, work = std::move(work)](std::stop_token stop) -> LatestFileWork::Landing {
            auto hosts = listed->take(stop);
            if (!hosts) {
                return [] {};
            }
            return work(std::move(*hosts).take(), std::move(stop));
        });
    m_copy = std::make_unique<FrozenHostList>(
        m_hosts, [listed](FrozenHosts hosts) { listed->give(std::move(hosts)); });
}

} // namespace quarry
