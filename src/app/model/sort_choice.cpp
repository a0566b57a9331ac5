#include "app/model/sort_choice.h"

namespace quarry {

SortChoice SortChoice::toggled(SortKey clicked) const {
    if (clicked == key) {
        return {key, !ascending};
    }
    return {clicked, true};
}

SortOrder SortChoice::order() const {
    switch (key) {
    case SortKey::ip:
        return {{SortKey::ip, ascending}};
    case SortKey::ports:
        return {{SortKey::ports, !ascending}, {SortKey::ip, true}};
    case SortKey::name:
    case SortKey::vendor:
    case SortKey::mac:
    case SortKey::latency:
        return {{key, ascending}, {SortKey::ip, true}};
    }
    return defaultSortOrder();
}

} // namespace quarry
