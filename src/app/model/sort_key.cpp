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
    return sortKeyTraits(key).rawValue;
}

} // namespace quarry
