#pragma once

#include "app/platform/desktop_services.h"
#include "core/model/raw_value.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QUrl;

namespace quarry {

// What acts on one scanned host outside the program: opening a connection to it with the
// application the desktop chose for the URL scheme or file type (the terminal for the command
// line tools), choosing the connection that fits a Bonjour service or an open port, and the
// alerts of all of it.
//
// The address is read as IPv4 and rebuilt from its 32-bit value before it goes into any URL,
// script or Remote Desktop file: "010.0.0.1" would read as octal to a browser or to ping and
// reach another machine than the one shown. Scripts hold only a fixed tool path and that
// rebuilt address, each shell-quoted.
class HostActions {
public:
    enum class Connection {
        http,
        https,
        ssh,
        sftp,
        vnc,
        smb,
        afp,
        rdp,
        telnet,
        ping,
    };

    struct Choice {
        Connection connection;
        std::optional<int> port;
        friend bool operator==(const Choice&, const Choice&) = default;
    };

    // Folders searched, in order, for the command line tools.
    static constexpr std::array<std::string_view, 5> toolFolders{"/usr/bin/", "/bin/", "/usr/sbin/",
                                                                 "/sbin/", "/usr/local/bin/"};

    using IsExecutable = std::function<bool(const std::filesystem::path&)>;

    // `isExecutable` defaults to a test of the file system.
    explicit HostActions(DesktopServices desktop, IsExecutable isExecutable = {});

    // Opens `connection` to `ip`; `port` counts for HTTP and HTTPS only. Nothing happens for a
    // text that is not an IPv4 address; failures are shown as alerts.
    void open(Connection connection, std::string_view ip, std::optional<int> port = std::nullopt);

    // The connection for a Bonjour service name, as stored or as shown in either language
    // (exact, case-sensitive), with the port where it matters.
    static std::optional<Choice> action(std::string_view serviceName, std::optional<int> port);
    // The connection for an open TCP port.
    static std::optional<Choice> actionForPort(int port);

    // The report of a Wake-on-LAN send, shown whatever the counts.
    void reportWake(int sent, int failed);
    void notify(const std::string& title, const std::string& message);

    // "Screen Sharing", "Ping in the terminal", ... in the current language.
    static std::string label(Connection connection);
    // The open ports that point to the connection.
    static const std::vector<int>& ports(Connection connection);

    // The text of a command script and of a Remote Desktop file for an address.
    static std::string scriptText(const std::filesystem::path& tool, std::string_view address);
    static std::string rdpText(std::string_view address);
    // `text` between single quotes, each quote in it written '\''.
    static std::string shellQuoted(std::string_view text);

private:
    void openURL(const QUrl& url, std::string_view kind);
    void runInTerminal(std::string_view tool, const std::string& address);
    void openRemoteDesktop(const std::string& address);
    std::optional<std::filesystem::path> findTool(std::string_view tool) const;
    std::filesystem::path cacheDir() const;

    DesktopServices m_desktop;
    IsExecutable m_isExecutable;
};

template <> struct CaseList<HostActions::Connection> {
    using C = HostActions::Connection;
    static constexpr std::array values{C::http, C::https, C::ssh, C::sftp,   C::vnc,
                                       C::smb,  C::afp,   C::rdp, C::telnet, C::ping};
};
template <>
std::optional<HostActions::Connection> fromRawValue<HostActions::Connection>(std::string_view raw);
std::string_view rawValue(HostActions::Connection connection);

} // namespace quarry
