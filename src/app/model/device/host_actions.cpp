#include "app/model/device/host_actions.h"

#include "core/io/atomic_file.h"
#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/text/system_error_text.h"

#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quarry {

namespace {

using Connection = HostActions::Connection;

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string_view toolName(Connection connection) {
    switch (connection) {
    case Connection::ssh:
        return "ssh";
    case Connection::sftp:
        return "sftp";
    case Connection::telnet:
        return "telnet";
    case Connection::ping:
        return "ping";
    default:
        return {};
    }
}

} // namespace

template <>
std::optional<HostActions::Connection> fromRawValue<HostActions::Connection>(std::string_view raw) {
    for (const auto connection : allCases<Connection>()) {
        if (rawValue(connection) == raw) {
            return connection;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(HostActions::Connection connection) {
    switch (connection) {
    case Connection::http:
        return "http";
    case Connection::https:
        return "https";
    case Connection::ssh:
        return "ssh";
    case Connection::sftp:
        return "sftp";
    case Connection::vnc:
        return "vnc";
    case Connection::smb:
        return "smb";
    case Connection::afp:
        return "afp";
    case Connection::rdp:
        return "rdp";
    case Connection::telnet:
        return "telnet";
    case Connection::ping:
        return "ping";
    }
    return "http";
}

HostActions::HostActions(DesktopServices desktop, IsExecutable isExecutable)
    : m_desktop(std::move(desktop)),
      m_isExecutable(isExecutable ? std::move(isExecutable) : IsExecutable(isExecutableFile)) {}

std::string HostActions::label(Connection connection) {
    switch (connection) {
    case Connection::vnc:
        return L("Partage d'écran", "Screen Sharing");
    case Connection::rdp:
        return L("Bureau à distance", "Remote Desktop");
    case Connection::telnet:
        return "Telnet";
    case Connection::ping:
        return L("Ping dans le terminal", "Ping in the terminal");
    default: {
        std::string upper(rawValue(connection));
        for (auto& c : upper) {
            c = static_cast<char>(c - 'a' + 'A');
        }
        return upper;
    }
    }
}

const std::vector<int>& HostActions::ports(Connection connection) {
    static const std::vector<int> none;
    static const std::vector<int> http{80, 8080, 8000, 8008, 8081, 8888};
    static const std::vector<int> https{443, 8443};
    static const std::vector<int> ssh{22};
    static const std::vector<int> vnc{5900};
    static const std::vector<int> smb{445, 139};
    static const std::vector<int> afp{548};
    static const std::vector<int> rdp{3389};
    static const std::vector<int> telnet{23};
    switch (connection) {
    case Connection::http:
        return http;
    case Connection::https:
        return https;
    case Connection::ssh:
        return ssh;
    case Connection::vnc:
        return vnc;
    case Connection::smb:
        return smb;
    case Connection::afp:
        return afp;
    case Connection::rdp:
        return rdp;
    case Connection::telnet:
        return telnet;
    case Connection::sftp:
    case Connection::ping:
        return none;
    }
    return none;
}

std::optional<HostActions::Choice> HostActions::action(std::string_view serviceName,
                                                       std::optional<int> port) {
    struct Entry {
        std::string_view name;
        Connection connection;
        bool keepsPort;
    };
    static constexpr std::array<Entry, 16> table{{
        {"SSH", Connection::ssh, false},
        {"SFTP", Connection::sftp, false},
        {"Partage d'écran", Connection::vnc, false},
        {"Screen Sharing", Connection::vnc, false},
        {"SMB", Connection::smb, false},
        {"AFP", Connection::afp, false},
        {"HTTP", Connection::http, true},
        {"OSCQuery", Connection::http, true},
        {"HTTPS", Connection::https, true},
        {"IPP", Connection::http, false},
        {"Imprimante", Connection::http, false},
        {"Impression", Connection::http, false},
        {"Printer", Connection::http, false},
        {"Printing", Connection::http, false},
        {"Scanner", Connection::http, false},
        {"Philips Hue", Connection::http, false},
    }};
    for (const auto& entry : table) {
        if (entry.name == serviceName) {
            return Choice{entry.connection, entry.keepsPort ? port : std::nullopt};
        }
    }
    return std::nullopt;
}

std::optional<HostActions::Choice> HostActions::actionForPort(int port) {
    switch (port) {
    case 22:
        return Choice{Connection::ssh, std::nullopt};
    case 23:
        return Choice{Connection::telnet, std::nullopt};
    case 80:
        return Choice{Connection::http, std::nullopt};
    case 139:
    case 445:
        return Choice{Connection::smb, std::nullopt};
    case 443:
        return Choice{Connection::https, std::nullopt};
    case 548:
        return Choice{Connection::afp, std::nullopt};
    case 3389:
        return Choice{Connection::rdp, std::nullopt};
    case 5900:
        return Choice{Connection::vnc, std::nullopt};
    case 631:
    case 1400:
    case 3000:
    case 5000:
    case 8000:
    case 8008:
    case 8080:
    case 8081:
    case 8888:
    case 9090:
    case 10000:
    case 32400:
        return Choice{Connection::http, port};
    case 5001:
    case 8006:
    case 8443:
        return Choice{Connection::https, port};
    default:
        return std::nullopt;
    }
}

void HostActions::open(Connection connection, std::string_view ip, std::optional<int> port) {
    const auto value = IPv4::uint32(ip);
    if (!value) {
        return;
    }
    const std::string address = IPv4::string(*value);
    const std::string portSuffix = port ? ":" + std::to_string(*port) : std::string();
    switch (connection) {
    case Connection::http:
    case Connection::https:
    case Connection::vnc:
    case Connection::smb:
    case Connection::afp: {
        const bool web = connection == Connection::http || connection == Connection::https;
        const std::string text =
            std::string(rawValue(connection)) + "://" + address + (web ? portSuffix : "");
        const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
        if (url.isValid()) {
            openURL(url, rawValue(connection));
        }
        return;
    }
    case Connection::ssh:
    case Connection::sftp:
    case Connection::telnet:
    case Connection::ping:
        runInTerminal(toolName(connection), address);
        return;
    case Connection::rdp:
        openRemoteDesktop(address);
        return;
    }
}

void HostActions::openURL(const QUrl& url, std::string_view kind) {
    if (!m_desktop.opener->hasApplication(url)) {
        notify(L("Aucune application compatible", "No compatible application"),
               L("Installez une application qui prend en charge ce type de connexion (",
                 "Install an application that supports this connection type (") +
                   std::string(kind) + ").");
        return;
    }
    if (!m_desktop.opener->open(url)) {
        notify(L("Ouverture impossible", "Could not open connection"),
               L("L'application choisie n'a pas pu ouvrir cette connexion.",
                 "The selected application could not open this connection."));
    }
}

std::optional<std::filesystem::path> HostActions::findTool(std::string_view tool) const {
    for (const auto folder : toolFolders) {
        std::filesystem::path candidate = std::string(folder) + std::string(tool);
        if (m_isExecutable(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::filesystem::path HostActions::cacheDir() const {
    // A failure shows up in the write that follows.
    std::error_code ignored;
    std::filesystem::create_directories(m_desktop.cacheDir, ignored);
    return m_desktop.cacheDir;
}

std::string HostActions::shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string HostActions::scriptText(const std::filesystem::path& tool, std::string_view address) {
    return "#!/bin/bash\n" + shellQuoted(tool.string()) + " " + shellQuoted(address) + "\n";
}

std::string HostActions::rdpText(std::string_view address) {
    return "full address:s:" + std::string(address) +
           "\nscreen mode id:i:2\nprompt for credentials:i:1\n";
}

void HostActions::runInTerminal(std::string_view tool, const std::string& address) {
    const auto toolPath = findTool(tool);
    if (!toolPath) {
        notify(L("Commande indisponible", "Command unavailable"),
               L("La commande " + std::string(tool) + " n'est pas installée sur cet ordinateur.",
                 "The " + std::string(tool) + " command is not installed on this computer."));
        return;
    }
    const auto script = cacheDir() / (std::string(tool) + "-" + address + ".command");
    int error = writeFileAtomically(script.string(), scriptText(*toolPath, address));
    if (error == 0 && ::chmod(script.c_str(), 0755) != 0) {
        error = errno;
    }
    if (error != 0) {
        notify(L("Préparation de la commande impossible", "Could not prepare command"),
               systemErrorText(error));
        return;
    }
    if (!m_desktop.opener->hasTerminal()) {
        notify(L("Aucune application compatible", "No compatible application"),
               L("Installez une application qui prend en charge ce type de connexion (",
                 "Install an application that supports this connection type (") +
                   std::string("terminal).")); // there is no scheme to name
        return;
    }
    if (!m_desktop.opener->runInTerminal(script)) {
        notify(L("Ouverture impossible", "Could not open connection"),
               L("L'application choisie n'a pas pu ouvrir cette connexion.",
                 "The selected application could not open this connection."));
    }
}

void HostActions::openRemoteDesktop(const std::string& address) {
    // Linux clients registered for rdp: (Remmina, FreeRDP front ends) read the address as the
    // URL's host; the "full address=s:" form of other systems does not even parse as a URL.
    const QUrl url(QString::fromStdString("rdp://" + address), QUrl::StrictMode);
    if (url.isValid() && m_desktop.opener->hasApplication(url)) {
        openURL(url, "rdp");
        return;
    }
    const auto file = cacheDir() / (address + ".rdp");
    if (const int error = writeFileAtomically(file.string(), rdpText(address)); error != 0) {
        notify(L("Connexion Bureau à distance impossible", "Remote Desktop connection failed"),
               systemErrorText(error));
        return;
    }
    openURL(QUrl::fromLocalFile(QString::fromStdString(file.string())), "file");
}

void HostActions::reportWake(int sent, int failed) {
    notify("Wake-on-LAN",
           L("Paquets envoyés : " + std::to_string(sent) + ". Échecs : " + std::to_string(failed) +
                 ". L'envoi ne garantit pas que l'appareil s'est réveillé.",
             "Packets sent: " + std::to_string(sent) + ". Failed: " + std::to_string(failed) +
                 ". Sending a packet does not guarantee the device woke up."));
}

void HostActions::notify(const std::string& title, const std::string& message) {
    m_desktop.alerts->present(title, message);
}

} // namespace quarry
