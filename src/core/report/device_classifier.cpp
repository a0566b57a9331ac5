#include "core/report/device_classifier.h"

#include "core/model/host.h"
#include "core/model/localization.h"
#include "core/probes/port_scanner.h"
#include "core/text/unicode_text.h"

#include <algorithm>
#include <initializer_list>

namespace quarry::DeviceClassifier {
namespace {

using Words = std::initializer_list<std::string_view>;

// The texts are short (a name label, a vendor); a plain scan beats a library call per keyword.
bool contains(std::string_view text, std::string_view word) {
    if (word.empty() || word.size() > text.size())
        return false;
    const char first = word[0];
    const std::size_t last = text.size() - word.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (text[i] != first)
            continue;
        std::size_t k = 1;
        while (k < word.size() && text[i + k] == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

bool containsAny(std::string_view text, Words words) {
    for (std::string_view w : words)
        if (contains(text, w))
            return true;
    return false;
}

bool startsWithAny(std::string_view text, Words words) {
    for (std::string_view w : words)
        if (!w.empty() && text.starts_with(w))
            return true;
    return false;
}

bool endsWithAny(std::string_view text, Words words) {
    for (std::string_view w : words)
        if (!w.empty() && text.ends_with(w))
            return true;
    return false;
}

bool isOneOf(std::string_view text, Words words) {
    for (std::string_view w : words)
        if (text == w)
            return true;
    return false;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The start of an outside text that clues read, never ending inside a character.
std::string_view excerpt(std::string_view text) {
    return text.size() <= kReadBytes ? text : text::withoutCutCharacter(text.substr(0, kReadBytes));
}

// The excerpt as a reason quotes it.
std::string quoted(std::string_view text) {
    const std::string_view start = excerpt(text);
    return start.size() == text.size() ? std::string(text) : std::string(start) + "…";
}

// Unicode lower case of the excerpt; composed, so that canonically equivalent texts match the
// same keywords.
std::string lowered(const std::optional<std::string>& text) {
    if (!text)
        return {};
    const std::string_view start = excerpt(*text);
    if (isAscii(start)) {
        std::string out(start);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return text::nfc(text::toLower(start));
}

struct NameLabel {
    std::string text;
    // The label runs to where the name was cut.
    bool cut = false;
};

// The first label of the first present name field (an empty name stops the search).
NameLabel nameLabel(const Host& h) {
    const std::optional<std::string>* source = h.hostname      ? &h.hostname
                                               : h.netbiosName ? &h.netbiosName
                                                               : &h.bonjourName;
    std::string lower = lowered(*source);
    std::size_t start = lower.find_first_not_of('.');
    if (start == std::string::npos)
        return {};
    std::size_t end = lower.find('.', start);
    const bool sourceCut = *source && excerpt(**source).size() < (*source)->size();
    return {lower.substr(start, end == std::string::npos ? std::string::npos : end - start),
            sourceCut && end == std::string::npos};
}

struct Inputs {
    NameLabel name;
    std::string model;
    std::string vendor;
    std::string title;
    std::vector<std::string> services;
};

class Clues {
public:
    Clues(const Host& host, const Inputs& in, Tally& tally) : h(host), in(in), t(tally) {}

    void role();
    void model();
    void name();
    void vendor();
    void services();
    void ports();
    void netbios();
    void ttl();

private:
    bool hasPort(int port) const {
        return std::find(h.openPorts.begin(), h.openPorts.end(), port) != h.openPorts.end();
    }
    bool hasService(std::string_view s) const {
        return std::find(in.services.begin(), in.services.end(), s) != in.services.end();
    }

    const Host& h;
    const Inputs& in;
    Tally& t;
};

void Clues::role() {
    if (!h.role)
        return;
    if (*h.role == Host::Role::gateway)
        t.hint(DeviceType::router, 4,
               L("Passerelle par défaut du réseau", "Default network gateway"));
    else if (*h.role == Host::Role::thisMac)
        // The machine running the scan is this Linux computer.
        t.hint(DeviceType::linux, 6, L("C'est cet ordinateur", "This is this computer"));
}

void Clues::model() {
    const std::string& m = in.model;
    if (m.empty())
        return;
    const std::string shown = quoted(*h.model);
    std::string reason = L("Modèle " + shown, "Model " + shown);
    auto fire = [&](DeviceType type, int weight) { t.hint(type, weight, reason); };

    if (startsWithAny(m, {"iphone", "ipod", "ipad"}))
        fire(DeviceType::phone, 3);
    else if (m.starts_with("watch"))
        fire(DeviceType::watch, 3);
    else if (startsWithAny(m,
                           {"macbook", "imac", "macmini", "macpro", "macstudio", "mac1", "mac2"}))
        fire(DeviceType::mac, 3);
    else if (m.starts_with("appletv") ||
             containsAny(m, {"chromecast", "googletv", "shield", "roku", "firetv"}))
        fire(DeviceType::tv, 3);
    else if (m.starts_with("audioaccessory") ||
             containsAny(m, {"homepod", "sonos", "nest audio", "echo"}))
        fire(DeviceType::speaker, 3);
    else if (m.starts_with("airport") || containsAny(m, {"timecapsule"}))
        fire(DeviceType::router, 3);
    else if (containsAny(m, {"switch", "uap"}) || m.starts_with("u6") ||
             containsAny(m, {"access point"}))
        fire(DeviceType::networkGear, 3);
    else if (containsAny(m, {"raspberry"}))
        fire(DeviceType::linux, 3);
    else if (containsAny(m, {"printer", "laserjet", "officejet", "pixma", "ecotank", "mfc"}))
        fire(DeviceType::printer, 3);
    else if (containsAny(m, {"camera", "cam "}))
        fire(DeviceType::camera, 3);
    else if (containsAny(m, {"tv"}))
        fire(DeviceType::tv, 2);
}

void Clues::name() {
    const std::string& n = in.name.text;
    if (n.empty())
        return;
    const std::string& title = in.title;
    const std::string shown = n + (in.name.cut ? "…" : "");
    std::string frenchBase = "Le nom «\u00A0" + shown + "\u00A0»";
    std::string englishBase = "Name \u201C" + shown + "\u201D";
    auto fire = [&](DeviceType type, std::string_view french, std::string_view english) {
        t.hint(type, 2, L(frenchBase + std::string(french), englishBase + std::string(english)));
    };

    if (containsAny(n, {"iphone", "ipod", "ipad", "android", "galaxy", "pixel", "oneplus", "xiaomi",
                        "redmi", "oppo", "fairphone"}) ||
        n.ends_with("-phone"))
        fire(DeviceType::phone, " désigne un téléphone ou une tablette",
             " indicates a phone or tablet");
    if (containsAny(n, {"macbook", "imac", "mac-mini", "macmini", "mac-studio", "macstudio",
                        "mac-pro", "macpro", "-mbp", "-mba", "mbp-", "mba-"}) ||
        n == "mac" || n.starts_with("mac-") || n.ends_with("-mac"))
        fire(DeviceType::mac, " désigne un Mac", " indicates a Mac");
    if (startsWithAny(n, {"desktop-", "laptop-", "win-", "pc-"}) ||
        endsWithAny(n, {"-pc", "-win"}) || containsAny(n, {"windows"}))
        fire(DeviceType::windows, " suit la convention Windows",
             " follows the Windows naming convention");
    if (containsAny(n, {"raspberrypi", "raspberry", "rpi", "ubuntu", "debian", "fedora",
                        "archlinux", "nixos", "-linux"}))
        fire(DeviceType::linux, " désigne une machine Linux", " indicates a Linux machine");
    if (containsAny(n, {"printer", "imprimante", "laserjet", "officejet", "pixma", "ecotank"}) ||
        startsWithAny(n, {"epson", "brother", "canon", "hp-"}) ||
        containsAny(title, {"laserjet", "officejet"}))
        fire(DeviceType::printer, " ou le titre de service désigne une imprimante",
             " or the service title indicates a printer");
    if (n == "tv" || endsWithAny(n, {"-tv", "tv"}) || n.starts_with("tv-") ||
        containsAny(n, {"appletv", "apple-tv", "bravia", "chromecast", "firetv", "shield", "roku",
                        "freebox-player"}) ||
        containsAny(title, {"smart tv"}))
        fire(DeviceType::tv, " désigne un téléviseur ou un boîtier vidéo",
             " indicates a TV or media box");
    if (containsAny(n, {"homepod", "sonos", "bose", "speaker", "enceinte"}) ||
        startsWithAny(n, {"echo-", "nest-"}))
        fire(DeviceType::speaker, " désigne une enceinte", " indicates a speaker");
    if (isOneOf(n, {"router", "gateway", "hgw", "box", "routeur", "openwrt"}) ||
        endsWithAny(n, {"-router", "-gateway", "-gw"}) ||
        startsWithAny(n, {"freebox", "livebox", "bbox", "sfrbox", "fritz", "udm", "usg", "gw-",
                          "router", "routeur"}))
        fire(DeviceType::router, " désigne un routeur ou une box",
             " indicates a router or gateway");
    if (containsAny(n, {"switch", "accesspoint", "access-point", "unifi-ap", "-uap", "uap-", "u6-",
                        "u7-"}) ||
        startsWithAny(n, {"sw-", "ap-"}) || endsWithAny(n, {"-sw", "-ap"}))
        // A Nintendo Switch is a console, though the sentence still speaks of a switch.
        fire(containsAny(n, {"nintendo"}) ? DeviceType::console : DeviceType::networkGear,
             " désigne un switch ou un point d'accès", " indicates a switch or access point");
    if (n == "nas" || n.ends_with("-nas") ||
        startsWithAny(n, {"nas-", "diskstation", "synology", "qnap", "truenas", "unraid"}))
        fire(DeviceType::nas, " désigne un NAS", " indicates a NAS");
    if (containsAny(n, {"camera", "ipcam", "doorbell", "-cam", "cam-", "webcam"}) ||
        n.starts_with("cam") || startsWithAny(n, {"ring-", "arlo", "reolink"}))
        fire(DeviceType::camera, " désigne une caméra", " indicates a camera");
    if (containsAny(n, {"playstation", "ps4", "ps5", "xbox", "nintendo"}))
        fire(DeviceType::console, " désigne une console de jeu", " indicates a game console");
    if (containsAny(n, {"server", "serveur", "proxmox", "esxi", "vcenter"}) ||
        startsWithAny(n, {"srv-", "srv"}) || n.ends_with("-srv"))
        fire(DeviceType::server, " désigne un serveur", " indicates a server");
    if (containsAny(n, {"shelly", "tasmota", "sonoff", "tuya", "thermostat", "hue-", "bridge",
                        "homekit", "aqara"}) ||
        startsWithAny(n, {"esp-", "esp_", "esp32", "esp8266"}))
        fire(DeviceType::iot, " désigne un objet connecté", " indicates an IoT device");
    if (containsAny(n, {"watch"}))
        fire(DeviceType::watch, " désigne une montre", " indicates a watch");
}

void Clues::vendor() {
    const std::string& v = in.vendor;
    if (v.empty())
        return;
    const std::string shown = quoted(*h.vendor);
    std::string frenchBase = "Fabricant " + shown;
    std::string englishBase = "Vendor " + shown;
    auto fire = [&](DeviceType type, int weight, std::string_view french,
                    std::string_view english) {
        t.hint(type, weight,
               L(frenchBase + std::string(french), englishBase + std::string(english)));
    };

    if (containsAny(v, {"freebox", "sagemcom", "technicolor", "arcadyan", "avm ", "avm gmbh",
                        "askey", "sercomm", "hitron", "zte", "orange", "bouygues", "sfr", "iliad"}))
        fire(DeviceType::router, 2, ", fabricant de box", ", residential gateway vendor");
    if (containsAny(v, {"ubiquiti", "netgear", "tp-link", "d-link", "cisco", "meraki", "juniper",
                        "mikrotik", "aruba", "ruckus", "zyxel", "linksys", "belkin", "engenius",
                        "edimax", "cambium", "draytek", "fortinet"}))
        fire(DeviceType::networkGear, 2, ", équipement réseau", ", network equipment");
    if (containsAny(v,
                    {"synology", "qnap", "western digital", "buffalo", "asustor", "terramaster"})) {
        bool storage = false;
        for (int port : {445, 548, 2049, 5000, 5001, 6690})
            storage = storage || hasPort(port);
        if (storage)
            fire(DeviceType::nas, 3, ", fabricant de NAS avec un service de stockage ouvert",
                 ", NAS vendor with an open storage service");
        else
            fire(DeviceType::nas, 1, ", fabricant de NAS", ", NAS vendor");
    }
    if (containsAny(v, {"sonos", "bose", "denon", "marantz", "yamaha", "devialet", "bang & olufsen",
                        "harman", "jbl", "teufel", "bluesound", "naim"}))
        fire(DeviceType::speaker, 2, ", fabricant d'enceintes", ", speaker vendor");
    if (containsAny(v, {"hikvision", "dahua", "axis communications", "reolink", "arlo", "amcrest",
                        "foscam", "wyze", "eufy", "annke"}))
        fire(DeviceType::camera, 2, ", fabricant de caméras", ", camera vendor");
    if (containsAny(v, {"nintendo", "sony interactive"}))
        fire(DeviceType::console, 3, ", fabricant de consoles", ", console vendor");
    if (containsAny(v, {"espressif", "tuya", "sonoff", "itead", "shelly", "allterco",
                        "philips lighting", "signify", "lifx", "aqara", "lumi united", "somfy",
                        "legrand", "delta dore", "tado", "ecobee", "nest labs", "ring llc",
                        "netatmo"}))
        fire(DeviceType::iot, 2, ", fabricant d'objets connectés", ", IoT vendor");
    if (containsAny(v, {"brother", "canon", "epson", "lexmark", "kyocera", "ricoh", "konica",
                        "oki ", "xerox", "zebra"}))
        fire(DeviceType::printer, 2, ", fabricant d'imprimantes", ", printer vendor");
    if (containsAny(v, {"raspberry", "beagle", "hardkernel", "pine64"}))
        fire(DeviceType::linux, 2, ", carte Linux", ", Linux board");
    if (containsAny(v, {"dell", "lenovo", "acer", "micro-star", "gigabyte", "intel corporate",
                        "fujitsu", "toshiba"}))
        fire(DeviceType::computer, 1, ", fabricant d'ordinateurs", ", computer vendor");
    if (containsAny(v, {"oneplus", "oppo", "vivo", "motorola", "fairphone"}))
        fire(DeviceType::phone, 1, ", fabricant de téléphones", ", phone vendor");
    if (containsAny(v,
                    {"vestel", "lg electronics", "tcl", "hisense", "vizio", "roku", "tp vision"}))
        fire(DeviceType::tv, 2, ", fabricant de téléviseurs", ", TV vendor");
    if (containsAny(v, {"samsung"})) {
        fire(DeviceType::phone, 1, "", "");
        fire(DeviceType::tv, 1, "", "");
    }
}

void Clues::services() {
    auto any = [&](Words names) {
        for (std::string_view s : names)
            if (hasService(s))
                return true;
        return false;
    };
    if (any({"IPP", "Imprimante", "Impression", "Printer", "Printing", "Scanner"}))
        t.hint(DeviceType::printer, 3,
               L("Service d'impression Bonjour", "Bonjour printing service"));
    if (hasService("Chromecast"))
        t.hint(DeviceType::tv, 2, L("Service Chromecast", "Chromecast service"));
    if (hasService("AirPlay"))
        t.hint(DeviceType::tv, 1, L("Service AirPlay", "AirPlay service"));
    if (hasService("AirPlay audio") && !hasService("AirPlay"))
        t.hint(DeviceType::speaker, 2,
               L("Récepteur AirPlay audio seul", "Audio-only AirPlay receiver"));
    if (hasService("HomeKit"))
        t.hint(DeviceType::iot, 2, L("Accessoire HomeKit", "HomeKit accessory"));
    if (hasService("Sonos"))
        t.hint(DeviceType::speaker, 3, L("Service Sonos", "Sonos service"));
    if (hasService("Philips Hue"))
        t.hint(DeviceType::iot, 3, L("Pont Philips Hue", "Philips Hue bridge"));
    if (hasService("Spotify Connect"))
        t.hint(DeviceType::speaker, 1, L("Spotify Connect", "Spotify Connect"));
    if (any({"Poste de travail", "Workstation"}))
        t.hint(DeviceType::linux, 2,
               L("Poste de travail annoncé par Avahi", "Workstation advertised by Avahi"));
    if (any({"NDI", "OSC", "OSCQuery"}))
        t.hint(DeviceType::computer, 1,
               L("Logiciel de spectacle (NDI / OSC)", "Live show software (NDI / OSC)"));
    if (any({"SSH", "SFTP"}))
        t.hint(DeviceType::computer, 1, L("Service SSH annoncé", "SSH service advertised"));
}

void Clues::ports() {
    if (hasPort(62078))
        t.hint(DeviceType::phone, 3,
               L("Port 62078 (synchronisation iOS)", "Port 62078 (iOS sync)"));
    if (hasPort(445) && (hasPort(135) || hasPort(139)))
        t.hint(DeviceType::windows, 3,
               L("Services SMB et RPC/NetBIOS Windows", "Windows SMB and RPC/NetBIOS services"));
    if (hasPort(3389))
        t.hint(DeviceType::windows, 2, L("Bureau à distance (3389)", "Remote Desktop (3389)"));
    if (hasPort(5985))
        t.hint(DeviceType::windows, 2, L("WinRM (5985)", "WinRM (5985)"));
    if (hasPort(9100) || hasPort(515))
        t.hint(DeviceType::printer, 3, L("Port d'impression ouvert", "Open printing port"));
    if (hasPort(631) &&
        (containsAny(in.vendor, {"brother", "canon", "epson", "hewlett", "hp inc"}) ||
         containsAny(in.name.text, {"print"})))
        t.hint(DeviceType::printer, 2,
               L("IPP avec une identité d'imprimante", "IPP with a printer identity"));
    if (hasPort(548))
        t.hint(DeviceType::mac, 1, L("Partage de fichiers AFP (548)", "AFP file sharing (548)"));
    if (hasPort(5900) && hasPort(548))
        t.hint(DeviceType::mac, 1, L("Partage d'écran et AFP", "Screen Sharing and AFP"));
    if (hasPort(22) && !hasPort(445))
        t.hint(DeviceType::computer, 1, L("SSH ouvert", "Open SSH"));

    std::vector<int> serverPorts;
    for (int port : {2375, 3306, 5432, 6379, 6443, 8006, 9090, 9200, 10000, 27017, 32400})
        if (hasPort(port))
            serverPorts.push_back(port);
    if (!serverPorts.empty()) {
        std::string list = PortScanner::formatList(serverPorts);
        t.hint(DeviceType::server, 2,
               L("Service de serveur ouvert (" + list + ")", "Open server service (" + list + ")"));
    }

    if (hasPort(554) || hasPort(8554))
        t.hint(DeviceType::camera, 2, L("Flux RTSP (554)", "RTSP stream (554)"));
    if (hasPort(1883) || hasPort(8883))
        t.hint(DeviceType::iot, 2, L("MQTT ouvert", "Open MQTT"));
    if (hasPort(161) && (hasPort(80) || hasPort(443)))
        t.hint(DeviceType::networkGear, 1,
               L("SNMP avec une interface web", "SNMP with a web interface"));
    if (hasPort(8009))
        t.hint(DeviceType::tv, 2, L("Google Cast (8009)", "Google Cast (8009)"));
    if (hasPort(7000) && !hasService("AirPlay"))
        t.hint(DeviceType::tv, 1, L("AirPlay (7000)", "AirPlay (7000)"));
    if (hasPort(3074) || hasPort(9295) || hasPort(9296) || hasPort(9297))
        t.hint(DeviceType::console, 2, L("Port de jeu en ligne", "Online gaming port"));
    if (hasPort(5555))
        t.hint(DeviceType::phone, 1, L("Débogage Android (5555)", "Android debugging (5555)"));
}

void Clues::netbios() {
    if (!h.netbiosName || !h.workgroup)
        return;
    t.hint(DeviceType::windows, t.score(DeviceType::nas) >= 1 ? 1 : 2,
           L("Nom NetBIOS et groupe de travail", "NetBIOS name and workgroup"));
}

void Clues::ttl() {
    if (!h.ttl)
        return;
    int ttl = *h.ttl;
    std::string value = std::to_string(ttl);
    if (ttl >= 250 && ttl <= 255) {
        std::string reason = L("TTL " + value + " typique des équipements réseau",
                               "TTL " + value + " typical of network gear");
        t.hint(DeviceType::networkGear, 1, reason);
        t.hint(DeviceType::router, 1, reason);
    } else if (ttl >= 120 && ttl <= 128) {
        t.hint(DeviceType::windows, 1,
               L("TTL " + value + " typique de Windows", "TTL " + value + " typical of Windows"));
    }
}

bool inComputerFamily(DeviceType type) {
    return type == DeviceType::mac || type == DeviceType::windows || type == DeviceType::linux ||
           type == DeviceType::computer;
}

DeviceClassification unknownResult(std::string reason) {
    return {DeviceType::unknown,
            DeviceClassification::Confidence::probable,
            {std::move(reason)},
            std::string(sfSymbol(DeviceType::unknown))};
}

} // namespace

void Tally::hint(DeviceType type, int weight, std::string reason) {
    m_scores[index(type)] += weight;
    m_reasons[index(type)].push_back(std::move(reason));
}

DeviceClassification assessment(const Host& host) {
    Inputs in;
    in.name = nameLabel(host);
    in.model = lowered(host.model);
    in.vendor = lowered(host.vendor);
    in.title = lowered(host.serviceTitle);
    in.services.reserve(host.services.size());
    for (const std::string& s : host.services)
        // A longer name matches no service a clue looks for.
        if (s.size() <= kReadBytes)
            in.services.push_back(isAscii(s) ? s : text::nfc(s));

    Tally tally;
    Clues clues(host, in, tally);
    clues.role();
    clues.model();
    clues.name();
    clues.vendor();
    clues.services();
    clues.ports();
    clues.netbios();
    clues.ttl();
    return decide(tally, in.model, in.name.text);
}

DeviceType classify(const Host& host) {
    return assessment(host).type;
}

DeviceClassification decide(const Tally& tally, std::string_view model, std::string_view name) {
    std::vector<DeviceType> ranked;
    for (DeviceType type : CaseList<DeviceType>::values)
        if (tally.score(type) >= 1)
            ranked.push_back(type);
    std::stable_sort(ranked.begin(), ranked.end(), [&](DeviceType a, DeviceType b) {
        if (tally.score(a) != tally.score(b))
            return tally.score(a) > tally.score(b);
        return rawValue(a) < rawValue(b);
    });

    if (ranked.empty())
        return unknownResult(L("Pas assez d'indices pour estimer le type d'appareil.",
                               "Not enough clues to estimate the device type."));

    const int lead = tally.score(ranked[0]);
    const int runnerUp = ranked.size() > 1 ? tally.score(ranked[1]) : 0;
    DeviceType type = ranked[0];
    std::vector<std::string> reasons;

    if (lead >= 2 * runnerUp) {
        reasons = tally.reasons(type);
    } else {
        std::vector<DeviceType> contenders;
        for (DeviceType t : ranked)
            if (tally.score(t) >= runnerUp)
                contenders.push_back(t);
        if (!std::all_of(contenders.begin(), contenders.end(), inComputerFamily)) {
            std::string labels;
            for (std::size_t i = 0; i < contenders.size(); ++i)
                labels += (i > 0 ? " / " : "") + label(contenders[i]);
            return unknownResult(
                L("Indices contradictoires (" + labels + ") ; type laissé inconnu.",
                  "Conflicting clues (" + labels + "); type left unknown."));
        }
        std::vector<DeviceType> specific;
        for (DeviceType t : contenders)
            if (t != DeviceType::computer)
                specific.push_back(t);
        type = specific.size() == 1 ? specific[0] : DeviceType::computer;
        for (DeviceType t : contenders)
            reasons.insert(reasons.end(), tally.reasons(t).begin(), tally.reasons(t).end());
    }

    auto confidence = (lead < 3 || lead < runnerUp + 2) ? DeviceClassification::Confidence::probable
                                                        : DeviceClassification::Confidence::strong;
    return {type, confidence, std::move(reasons), symbol(type, model, name)};
}

std::string symbol(DeviceType type, std::string_view model, std::string_view name) {
    if (type == DeviceType::mac) {
        if (startsWithAny(model, {"imac", "macmini", "macstudio", "macpro"}) ||
            containsAny(name, {"imac", "mini", "studio"}))
            return "desktopcomputer";
        return "laptopcomputer";
    }
    if (type == DeviceType::phone) {
        if (model.starts_with("ipad") || containsAny(name, {"ipad"}))
            return "ipad";
        return "iphone";
    }
    return std::string(sfSymbol(type));
}

} // namespace quarry::DeviceClassifier
