#include "app/model/sort_key.h"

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

} // namespace quarry
