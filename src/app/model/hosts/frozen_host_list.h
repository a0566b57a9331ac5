#pragma once

#include "app/model/hosts/unanswered_addresses.h"
#include "core/model/host.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quarry {

class ScanHosts;

// The hosts listed at one moment and the addresses kept aside after them, as a saved scan holds
// them, however the list changes after. Handed over whole, or with the rest still to copy from
// the list that was listed then, which the window no longer uses: finished on any thread.
class FrozenHosts {
public:
    // The hosts, then the addresses kept aside as records.
    std::vector<Host> take() &&;

private:
    friend class FrozenHostList;

    // Copies more of the listed hosts from `list` (the list as it stands, or as it was when
    // replaced) while `goOn` says so, every few hosts. Gives whether every one is copied.
    bool copyFrom(const std::vector<Host>& list, const std::function<bool()>& goOn);
    // Where the host now at `position` stood when frozen; nothing for a host listed since.
    std::optional<std::size_t> frozenPosition(std::size_t position) const;
    bool isCopied(std::size_t position) const;
    void removing(const std::vector<Host>& list, const std::vector<std::size_t>& positions);
    void updating(const std::vector<Host>& list, std::size_t position);

    // How many hosts were listed, and those copied so far, in their order then.
    std::size_t m_count = 0;
    std::vector<Host> m_copied;
    // Hosts not yet copied that were changed or taken out of the list since, as they were; by
    // their position then.
    std::map<std::size_t, Host> m_kept;
    // The positions then of hosts not yet copied and taken out since, ascending from m_nextRemoved.
    std::vector<std::size_t> m_removed;
    std::size_t m_nextRemoved = 0;
    // Of the hosts copied, those taken out of the list since.
    std::size_t m_copiedRemoved = 0;
    UnansweredAddresses m_keptAside;
    // The list as it was, once replaced: the rest is copied from it.
    std::shared_ptr<const std::vector<Host>> m_replaced;
};

// Freezes the hosts listed now, as a saved scan holds them, and copies them a slice at a time
// between the window's events. Whatever happens to the list meanwhile, the copy is the list as
// it was: a host changed or removed before it is copied is kept as it was, hosts listed later
// are left out, and a list replaced as a whole is taken over, with no copy on the window's
// thread, and handed over at once for the rest to be copied where `done` takes it. Main thread
// only.
class FrozenHostList : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(FrozenHosts frozen)>;

    // Begins at once; `done` runs in a later turn, unless the copy is destroyed first. `hosts`
    // must outlive the copy.
    FrozenHostList(const ScanHosts& hosts, Done done, QObject* parent = nullptr);

private:
    void copySlice();
    void handOver();
    void replaced(const std::shared_ptr<const std::vector<Host>>& list);

    const ScanHosts& m_hosts;
    Done m_done;
    FrozenHosts m_frozen;
};

} // namespace quarry
