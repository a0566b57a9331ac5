#include "app/model/device/host_actions.h"

#include "fake_desktop.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace quarry {
namespace {

using Connection = HostActions::Connection;
using testing::FakeDesktop;

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HostActionsTest : public ::testing::Test {
protected:
    HostActions actions() {
        return HostActions(desktop.services(), [this](const std::filesystem::path& path) {
            return tools.contains(path.string());
        });
    }

    LanguageGuard english{AppLanguage::en};
    FakeDesktop desktop;
    std::set<std::string> tools{"/usr/bin/ssh", "/usr/bin/sftp", "/bin/ping", "/sbin/ping"};
};

TEST_F(HostActionsTest, UrlsAreBuiltFromTheAddressValue) {
    struct Case {
        Connection connection;
        const char* ip;
        std::optional<int> port;
        const char* url;
    };
    const std::vector<Case> cases{
        {Connection::http, "10.0.0.5", 8080, "http://10.0.0.5:8080"},
        {Connection::http, "10.0.0.5", std::nullopt, "http://10.0.0.5"},
        {Connection::https, "10.0.0.5", 8443, "https://10.0.0.5:8443"},
        {Connection::vnc, "10.0.0.5", 5901, "vnc://10.0.0.5"},
        {Connection::smb, "10.0.0.5", 445, "smb://10.0.0.5"},
        {Connection::afp, "10.0.0.5", std::nullopt, "afp://10.0.0.5"},
        // As typed, these would read as octal (8.0.0.1) to a browser.
        {Connection::http, "010.0.0.1", std::nullopt, "http://10.0.0.1"},
        {Connection::http, "+192.168.001.020", std::nullopt, "http://192.168.1.20"},
        {Connection::smb, "1..2.3.4", std::nullopt, "smb://1.2.3.4"},
    };
    for (const auto& c : cases) {
        desktop.opener->opened.clear();
        actions().open(c.connection, c.ip, c.port);
        EXPECT_EQ(desktop.opener->opened, std::vector<std::string>{c.url}) << c.ip;
    }
    EXPECT_TRUE(desktop.alerts->shown.empty());
}

TEST_F(HostActionsTest, TextThatIsNoAddressDoesNothing) {
    for (const auto* ip : {"", "nas.local", "10.0.0.256", "10.0.0.5; rm -rf ~", "10.0.0"}) {
        for (const auto connection : allCases<Connection>()) {
            actions().open(connection, ip, 80);
        }
    }
    EXPECT_TRUE(desktop.opener->opened.empty());
    EXPECT_TRUE(desktop.opener->terminalScripts.empty());
    EXPECT_TRUE(desktop.alerts->shown.empty());
    EXPECT_FALSE(std::filesystem::exists(desktop.cacheDir));
}

TEST_F(HostActionsTest, TerminalToolsRunFromAQuotedScript) {
    struct Case {
        Connection connection;
        const char* ip;
        const char* name;
        const char* text;
    };
    const std::vector<Case> cases{
        {Connection::ssh, "10.0.0.5", "ssh-10.0.0.5.command",
         "#!/bin/bash\n'/usr/bin/ssh' '10.0.0.5'\n"},
        {Connection::sftp, "010.000.000.005", "sftp-10.0.0.5.command",
         "#!/bin/bash\n'/usr/bin/sftp' '10.0.0.5'\n"},
        // /usr/bin has no ping here: the next folder's wins.
        {Connection::ping, "+192.168.-0.1", "ping-192.168.0.1.command",
         "#!/bin/bash\n'/bin/ping' '192.168.0.1'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.opener->terminalScripts.clear();
        actions().open(c.connection, c.ip);
        const auto script = desktop.cacheDir / c.name;
        EXPECT_EQ(contents(script), c.text);
        struct stat info {};
        ASSERT_EQ(::stat(script.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0755u);
        EXPECT_EQ(desktop.opener->terminalScripts, std::vector{script});
    }
    // The same host again replaces the same file.
    actions().open(Connection::ssh, "10.0.0.5");
    EXPECT_EQ(contents(desktop.cacheDir / "ssh-10.0.0.5.command"),
              "#!/bin/bash\n'/usr/bin/ssh' '10.0.0.5'\n");
    EXPECT_TRUE(desktop.alerts->shown.empty());
}

TEST_F(HostActionsTest, ShellQuotingKeepsQuotesInside) {
    EXPECT_EQ(HostActions::shellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(HostActions::shellQuoted(""), "''");
}

TEST_F(HostActionsTest, FailuresOfTerminalActionsAreAlerts) {
    actions().open(Connection::telnet, "10.0.0.5");
    ASSERT_EQ(desktop.alerts->shown.size(), 1u);
    EXPECT_EQ(desktop.alerts->shown[0].first, "Command unavailable");
    EXPECT_EQ(desktop.alerts->shown[0].second,
              "The telnet command is not installed on this computer.");

    desktop.opener->terminal = false;
    actions().open(Connection::ssh, "10.0.0.5");
    ASSERT_EQ(desktop.alerts->shown.size(), 2u);
    EXPECT_EQ(desktop.alerts->shown[1].first, "No compatible application");
    EXPECT_TRUE(desktop.opener->terminalScripts.empty());

    desktop.opener->terminal = true;
    desktop.opener->opens = false;
    actions().open(Connection::ssh, "10.0.0.5");
    ASSERT_EQ(desktop.alerts->shown.size(), 3u);
    EXPECT_EQ(desktop.alerts->shown[2].first, "Could not open connection");

    // The cache folder is a file: the script cannot be written, nothing is started.
    desktop.opener->opens = true;
    desktop.opener->terminalScripts.clear();
    std::ofstream(desktop.cacheDir.parent_path() / "blocker") << "x";
    HostActions blocked(
        [&] {
            auto services = desktop.services();
            services.cacheDir = desktop.cacheDir.parent_path() / "blocker";
            return services;
        }(),
        [](const std::filesystem::path&) { return true; });
    blocked.open(Connection::ssh, "10.0.0.5");
    ASSERT_EQ(desktop.alerts->shown.size(), 4u);
    EXPECT_EQ(desktop.alerts->shown[3].first, "Could not prepare command");
    EXPECT_TRUE(desktop.opener->terminalScripts.empty());
}

TEST_F(HostActionsTest, FrenchAlertsOfTerminalActions) {
    LanguageGuard french(AppLanguage::fr);
    actions().open(Connection::telnet, "10.0.0.5");
    ASSERT_EQ(desktop.alerts->shown.size(), 1u);
    EXPECT_EQ(desktop.alerts->shown[0].first, "Commande indisponible");
    EXPECT_EQ(desktop.alerts->shown[0].second,
              "La commande telnet n'est pas installée sur cet ordinateur.");
}

TEST_F(HostActionsTest, RemoteDesktopFallsBackToAFile) {
    // No handler for rdp URLs: the file is written and opened.
    desktop.opener->fileExtensions = {"rdp"};
    actions().open(Connection::rdp, "010.0.0.5", 3389);
    const auto file = desktop.cacheDir / "10.0.0.5.rdp";
    EXPECT_EQ(contents(file),
              "full address:s:10.0.0.5\nscreen mode id:i:2\nprompt for credentials:i:1\n");
    ASSERT_EQ(desktop.opener->opened.size(), 1u);
    EXPECT_EQ(desktop.opener->opened[0], "file://" + file.string());
    EXPECT_TRUE(desktop.alerts->shown.empty());

    // Nothing opens .rdp files either.
    desktop.opener->fileExtensions.clear();
    actions().open(Connection::rdp, "10.0.0.6");
    ASSERT_EQ(desktop.alerts->shown.size(), 1u);
    EXPECT_EQ(desktop.alerts->shown[0].first, "No compatible application");
    EXPECT_EQ(desktop.alerts->shown[0].second,
              "Install an application that supports this connection type (file).");
}

TEST_F(HostActionsTest, RemoteDesktopUsesAnRdpHandlerWithoutWritingAFile) {
    desktop.opener->schemes.insert("rdp");
    actions().open(Connection::rdp, "10.0.0.5");
    EXPECT_EQ(desktop.opener->opened, std::vector<std::string>{"rdp://10.0.0.5"});
    EXPECT_FALSE(std::filesystem::exists(desktop.cacheDir / "10.0.0.5.rdp"));
}

TEST_F(HostActionsTest, UrlWithoutApplicationOrFailingToOpen) {
    desktop.opener->schemes.erase("afp");
    actions().open(Connection::afp, "10.0.0.5");
    desktop.opener->opens = false;
    actions().open(Connection::http, "10.0.0.5");
    ASSERT_EQ(desktop.alerts->shown.size(), 2u);
    using Shown = std::pair<std::string, std::string>;
    EXPECT_EQ(desktop.alerts->shown[0],
              Shown("No compatible application",
                    "Install an application that supports this connection type (afp)."));
    EXPECT_EQ(desktop.alerts->shown[1],
              Shown("Could not open connection",
                    "The selected application could not open this connection."));
}

TEST(HostActionsChoice, ServiceNamesAreExactAndCaseSensitive) {
    using Choice = HostActions::Choice;
    struct Case {
        const char* name;
        std::optional<int> port;
        std::optional<Choice> choice;
    };
    const std::vector<Case> cases{
        {"SSH", 2222, Choice{Connection::ssh, std::nullopt}},
        {"ssh", std::nullopt, std::nullopt},
        {"HTTP", 8080, Choice{Connection::http, 8080}},
        {"OSCQuery", 9000, Choice{Connection::http, 9000}},
        {"HTTPS", std::nullopt, Choice{Connection::https, std::nullopt}},
        {"Printer", 631, Choice{Connection::http, std::nullopt}},
        {"Imprimante", 631, Choice{Connection::http, std::nullopt}},
        {"Partage d'écran", 5900, Choice{Connection::vnc, std::nullopt}},
        {"Screen Sharing", std::nullopt, Choice{Connection::vnc, std::nullopt}},
        {"AirPlay", 7000, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostActions::action(c.name, c.port), c.choice) << c.name;
    }
}

TEST(HostActionsChoice, OpenPortsPointToTheirConnection) {
    using Choice = HostActions::Choice;
    const std::vector<std::pair<int, std::optional<Choice>>> cases{
        {22, Choice{Connection::ssh, std::nullopt}},
        {23, Choice{Connection::telnet, std::nullopt}},
        {139, Choice{Connection::smb, std::nullopt}},
        {443, Choice{Connection::https, std::nullopt}},
        {3389, Choice{Connection::rdp, std::nullopt}},
        {8443, Choice{Connection::https, 8443}},
        {5001, Choice{Connection::https, 5001}},
        {32400, Choice{Connection::http, 32400}},
        {21, std::nullopt},
    };
    for (const auto& [port, choice] : cases) {
        EXPECT_EQ(HostActions::actionForPort(port), choice) << port;
    }
}

// Shown whatever the counts, which are in plain digits.
TEST_F(HostActionsTest, WakeReportIsShownWhateverTheCounts) {
    const struct {
        AppLanguage language;
        int sent;
        int failed;
        const char* message;
    } cases[] = {
        {AppLanguage::en, 0, 0,
         "Packets sent: 0. Failed: 0. Sending a packet does not guarantee the device woke up."},
        {AppLanguage::fr, 2, 1,
         "Paquets envoyés : 2. Échecs : 1. L'envoi ne garantit pas que l'appareil s'est "
         "réveillé."},
        {AppLanguage::en, 1200, 1000,
         "Packets sent: 1200. Failed: 1000. Sending a packet does not guarantee the device woke "
         "up."},
        {AppLanguage::fr, 1200, 1000,
         "Paquets envoyés : 1200. Échecs : 1000. L'envoi ne garantit pas que l'appareil s'est "
         "réveillé."},
    };
    for (const auto& c : cases) {
        LanguageGuard guard(c.language);
        desktop.alerts->shown.clear();
        actions().reportWake(c.sent, c.failed);
        ASSERT_EQ(desktop.alerts->shown.size(), 1u) << c.message;
        EXPECT_EQ(desktop.alerts->shown[0].first, "Wake-on-LAN");
        EXPECT_EQ(desktop.alerts->shown[0].second, c.message);
    }
}

} // namespace
} // namespace quarry
