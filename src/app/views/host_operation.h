#pragma once

#include "core/model/uuid.h"

#include <QKeySequence>

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quarry {

class AppModel;

// An operation on scanned hosts that the Device menu, the device list's right-click menu, the
// inspector's buttons and the Tools menu all offer.
enum class HostOperation {
    scanPorts,
    refresh,
    wakeOnLAN,
    copyAddresses,
    remove,
};

// What decides whether an operation can run on its targets.
struct HostOperationFacts {
    bool hasTargets = false;
    bool anyHasMAC = false;
    bool scanning = false;

    // The facts of the hosts `ids` name, or of the selection when none.
    static HostOperationFacts of(const AppModel& model,
                                 const std::optional<std::set<Uuid>>& ids = std::nullopt);

    friend bool operator==(const HostOperationFacts&, const HostOperationFacts&) = default;
};

// An operation as every place that offers it shows and runs it, so that they all agree.
struct HostOperationTraits {
    // The hosts given, or the selection as it is when the operation runs.
    using Targets = std::optional<std::set<Uuid>>;

    HostOperation operation;
    std::string_view frenchTitle;
    std::string_view englishTitle;
    std::optional<QKeyCombination> key; // the Device menu's; none: the menu does not hold it
    const char* symbol;                 // on a button
    bool (*enabledFor)(const HostOperationFacts&);
    void (*runOn)(AppModel&, const Targets&);

    // In the current language.
    std::string title() const;
    // Empty without a key.
    QKeySequence shortcut() const;
    bool isEnabled(const HostOperationFacts& facts) const;
    void run(AppModel& model, const Targets& ids = std::nullopt) const;
};

// The description of `operation`, one row for each in host_operation.cpp.
const HostOperationTraits& hostOperation(HostOperation operation);

} // namespace quarry
