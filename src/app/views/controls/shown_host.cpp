#include "app/views/controls/shown_host.h"

#include "app/views/controls/outside_text.h"
#include "core/model/host_fields.h"

#include <type_traits>

namespace quarry {

namespace {

std::optional<std::string> cut(const std::optional<std::string>& text) {
    // A text of this many bytes has no more characters than are shown.
    if (!text || text->size() <= static_cast<std::size_t>(kShownCharacters)) {
        return text;
    }
    return shownUtf8(*text);
}

} // namespace

Host shownHost(const Host& host) {
    Host shown;
    shown.id = host.id;
    HostFields::forEach([&](const auto& field) {
        using Value = typename std::remove_cvref_t<decltype(field)>::Value;
        if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
            if (field.cutWhenShown()) {
                shown.*field.member = cut(host.*field.member);
                return;
            }
        }
        shown.*field.member = host.*field.member;
    });
    return shown;
}

} // namespace quarry
