#include "app/model/list/sort_choice.h"

namespace quarry {

SortChoice SortChoice::toggled(SortKey clicked) const {
    if (clicked == key) {
        return {key, !ascending};
    }
    return {clicked, true};
}

SortOrder SortChoice::order() const {
    const SortKeyTraits& sorted = sortKeyTraits(key);
    SortOrder order{{key, ascending != sorted.largestFirst}};
    if (sorted.tieByAddress) {
        order.push_back({SortKey::ip, true});
    }
    return order;
}

} // namespace quarry
