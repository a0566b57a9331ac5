#include "app/model/run/refreshed_host.h"

#include <type_traits>

#include "core/model/host_fields.h"

namespace quarry {

namespace {

using HostFields::Refreshed;

template <typename Field> void refreshField(const Field& field, Host& host, const Host& record) {
    using Value = typename Field::Value;
    auto& listed = host.*field.member;
    const auto& found = record.*field.member;
    switch (field.refreshed()) {
    case Refreshed::whenFound:
        if constexpr (HostFields::isOptional<Value>) {
            if (found) {
                listed = found;
            }
        } else if constexpr (HostFields::isList<Value>) {
            if (!found.empty()) {
                listed = found;
            }
        } else {
            listed = found;
        }
        break;
    case Refreshed::always:
        listed = found;
        break;
    case Refreshed::emptied:
        listed = Value{};
        break;
    case Refreshed::withMac: // refreshMacLookup
    case Refreshed::never:
        break;
    }
}

// The neighbour table's MAC brings its vendor and status; without one, only a failed read of
// the table is news.
void refreshMacLookup(Host& host, const Host& record) {
    if (record.mac) {
        host.mac = record.mac;
        host.vendor = record.vendor;
        host.vendorStatus = record.vendorStatus;
    } else if (record.vendorStatus == VendorStatus::queryFailed) {
        host.vendorStatus = VendorStatus::queryFailed;
    }
}

} // namespace

Host refreshedHost(Host listed, const Host& record) {
    if (record.status != Host::Status::alive) {
        listed.status = Host::Status::dead;
        listed.rttMs.reset();
        listed.ttl.reset();
        listed.vendorStatus = VendorStatus::historical;
        return listed;
    }
    HostFields::forEach([&](const auto& field) { refreshField(field, listed, record); });
    refreshMacLookup(listed, record);
    return listed;
}

} // namespace quarry
