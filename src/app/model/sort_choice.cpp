#include "app/model/sort_choice.h"

namespace quarry {

template <> std::optional<SortKey> fromRawValue<SortKey>(std::string_view raw) {
    for (const SortKey key : allCases<SortKey>()) {
        if (rawValue(key) == raw) {
            return key;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(SortKey key) {
    switch (key) {
    case SortKey::ip:
        return "ip";
    case SortKey::name:
        return "name";
    case SortKey::vendor:
        return "vendor";
    case SortKey::mac:
        return "mac";
    case SortKey::ports:
        return "ports";
    case SortKey::latency:
        return "latency";
    }
    return "ip";
}

SortChoice SortChoice::toggled(SortKey clicked) const {
    if (clicked == key) {
        return {key, !ascending};
    }
    return {clicked, true};
}

SortOrder SortChoice::order() const {
    const auto primary = [this](SortField field) -> SortOrder {
        return {{field, ascending}, {SortField::ipNumeric, true}};
    };
    switch (key) {
    case SortKey::ip:
        return {{SortField::ipNumeric, ascending}};
    case SortKey::name:
        return primary(SortField::name);
    case SortKey::vendor:
        return primary(SortField::vendor);
    case SortKey::mac:
        return primary(SortField::mac);
    case SortKey::ports:
        return {{SortField::openPortCount, !ascending}, {SortField::ipNumeric, true}};
    case SortKey::latency:
        return primary(SortField::latency);
    }
    return defaultSortOrder();
}

} // namespace quarry
