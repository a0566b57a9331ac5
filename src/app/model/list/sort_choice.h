#pragma once

#include "app/model/list/host_sort_order.h"
#include "app/model/list/sort_key.h"

namespace quarry {

// The column the user sorts by and its direction, as the column headers change it.
struct SortChoice {
    SortKey key = SortKey::ip;
    bool ascending = true;

    // A click on a header: the active column flips its direction, another column starts
    // ascending.
    SortChoice toggled(SortKey clicked) const;

    // The comparators for this choice. Every key but the address ends with the address
    // ascending, so equal keys list in address order whatever the direction. The ports column
    // runs the other way: ascending lists the most open ports first.
    SortOrder order() const;

    friend bool operator==(const SortChoice&, const SortChoice&) = default;
};

} // namespace quarry
