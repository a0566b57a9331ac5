#include "core/report/device_type.h"

#include "core/model/localization.h"

namespace quarry {
namespace {

struct TypeInfo {
    std::string_view raw;
    std::string_view french;
    std::string_view english;
    std::string_view symbol;
};

// Indexed by the enumeration's value.
constexpr std::array<TypeInfo, 17> kTypes = {{
    {"router", "Routeur / box", "Router / gateway", "wifi.router"},
    {"networkGear", "Switch / point d'accès", "Switch / access point",
     "point.3.connected.trianglepath.dotted"},
    {"printer", "Imprimante", "Printer", "printer"},
    {"tv", "TV / boîtier vidéo", "TV / media box", "tv"},
    {"mac", "Mac", "Mac", "laptopcomputer"},
    {"phone", "Téléphone / tablette", "Phone / tablet", "iphone"},
    {"watch", "Montre", "Watch", "applewatch"},
    {"speaker", "Enceinte", "Speaker", "hifispeaker"},
    {"camera", "Caméra", "Camera", "video"},
    {"console", "Console de jeu", "Game console", "gamecontroller"},
    {"server", "Serveur", "Server", "server.rack"},
    {"nas", "NAS", "NAS", "externaldrive.connected.to.line.below"},
    {"iot", "Objet connecté", "IoT device", "homekit"},
    {"windows", "PC Windows", "Windows PC", "pc"},
    {"linux", "Linux / Raspberry", "Linux / Raspberry", "terminal"},
    {"computer", "Ordinateur", "Computer", "desktopcomputer"},
    {"unknown", "Inconnu", "Unknown", "questionmark.circle"},
}};

const TypeInfo& info(DeviceType type) {
    return kTypes[static_cast<std::size_t>(type)];
}

} // namespace

std::string_view rawValue(DeviceType type) {
    return info(type).raw;
}

std::string label(DeviceType type) {
    const TypeInfo& i = info(type);
    return L(i.french, i.english);
}

std::string_view sfSymbol(DeviceType type) {
    return info(type).symbol;
}

template <> std::optional<DeviceType> fromRawValue<DeviceType>(std::string_view raw) {
    for (DeviceType type : CaseList<DeviceType>::values)
        if (rawValue(type) == raw)
            return type;
    return std::nullopt;
}

} // namespace quarry
