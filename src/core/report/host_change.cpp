#include "core/report/host_change.h"

#include "core/model/localization.h"

namespace quarry {
namespace {

const std::vector<HostChange::ChangedField> kNoFields;

} // namespace

HostChange HostChange::modified(std::vector<ChangedField> fields) {
    return HostChange(std::in_place_index<0>, std::move(fields));
}

HostChange HostChange::missing(Host record) {
    return HostChange(std::in_place_index<1>, std::move(record));
}

HostChange HostChange::newHost() {
    return HostChange(std::in_place_index<2>);
}

const std::vector<HostChange::ChangedField>& HostChange::fields() const {
    const auto* fields = std::get_if<0>(&m_payload);
    return fields ? *fields : kNoFields;
}

const Host* HostChange::record() const {
    return std::get_if<1>(&m_payload);
}

std::string HostChange::label() const {
    switch (kind()) {
    case Kind::modified: {
        std::string list;
        for (std::size_t i = 0; i < fields().size(); ++i) {
            if (i > 0)
                list += ", ";
            list += quarry::label(fields()[i]);
        }
        return L("Modifié : " + list, "Modified: " + list);
    }
    case Kind::missing:
        return L("Disparu", "Missing");
    case Kind::newHost:
        return L("Nouveau", "New");
    }
    return {};
}

std::string_view HostChange::sfSymbol() const {
    switch (kind()) {
    case Kind::modified:
        return "circle.lefthalf.filled";
    case Kind::missing:
        return "minus.circle.fill";
    case Kind::newHost:
        return "plus.circle.fill";
    }
    return {};
}

std::string_view rawValue(HostChange::ChangedField field) {
    switch (field) {
    case HostChange::ChangedField::hostname:
        return "hostname";
    case HostChange::ChangedField::mac:
        return "mac";
    case HostChange::ChangedField::vendor:
        return "vendor";
    case HostChange::ChangedField::openPorts:
        return "openPorts";
    case HostChange::ChangedField::serviceTitle:
        return "serviceTitle";
    }
    return {};
}

std::string label(HostChange::ChangedField field) {
    switch (field) {
    case HostChange::ChangedField::hostname:
        return L("nom", "name");
    case HostChange::ChangedField::mac:
        return "MAC";
    case HostChange::ChangedField::vendor:
        return L("fabricant", "vendor");
    case HostChange::ChangedField::openPorts:
        return "ports";
    case HostChange::ChangedField::serviceTitle:
        return "service";
    }
    return {};
}

template <>
std::optional<HostChange::ChangedField>
fromRawValue<HostChange::ChangedField>(std::string_view raw) {
    for (auto field : CaseList<HostChange::ChangedField>::values)
        if (rawValue(field) == raw)
            return field;
    return std::nullopt;
}

} // namespace quarry
