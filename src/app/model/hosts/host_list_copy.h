#pragma once

#include "core/model/host.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <vector>

namespace quarry {

class ScanHosts;

// A copy of the hosts, made a slice at a time between the window's other events, so that a million
// hosts go to a worker without holding the window. Changes meanwhile are followed: a host changed
// after it was copied is copied again, a removal is made in the copy, and a list replaced as a
// whole is copied again from its start. Main thread only.
class HostListCopy : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(std::vector<Host> copied)>;

    // Begins at once; `done` runs in a later turn, unless the copy is destroyed or abandoned
    // first. `hosts` must outlive the copy.
    HostListCopy(const ScanHosts& hosts, Done done, QObject* parent = nullptr);

    // Stops the copy and gives what it holds so far, for its owner to free where it likes.
    std::vector<Host> abandon();

private:
    void copySlice();
    // The list was replaced: the copy starts again from its first host.
    void beginAgain();
    void hostUpdated(int index);
    void hostsRemoved(const std::vector<std::size_t>& positions);

    const ScanHosts& m_hosts;
    Done m_done;
    std::vector<Host> m_copy;
};

} // namespace quarry
