// The program as a person uses it: the real executable on a virtual X server inside the lab's
// scanner namespace, driven by real key presses. It opens on the lab's subnet (read from the
// default route, never typed by the test), scans it with the scan key, saves the scan through the
// save dialog, and the saved file must list the lab's devices; then a range typed into the top
// bar is scanned, exported from the keyboard and saved, and lists only the devices inside it.
#include "lab/lab_env.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quarry::lab {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Waits up to `limit` for `ready`, checking every 100 ms.
template <typename Ready> bool waitFor(std::chrono::milliseconds limit, Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return ready();
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

constexpr const char* kTypedRange = "10.77.1.10-10.77.1.20";

// The addresses a saved scan lists as alive; every listed address is on the lab's subnet and
// the scan was of `rangeInput`.
std::set<std::string> aliveIn(const fs::path& saved, const std::string& rangeInput) {
    std::set<std::string> alive;
    std::ifstream file(saved);
    EXPECT_TRUE(file) << saved;
    const auto document = nlohmann::json::parse(file, nullptr, false);
    EXPECT_TRUE(document.is_object()) << saved;
    if (!document.is_object()) {
        return alive;
    }
    EXPECT_EQ(document.value("rangeInput", ""), rangeInput);
    for (const auto& host : document.value("hosts", nlohmann::json::array())) {
        const auto ip = host.value("ip", "");
        EXPECT_EQ(ip.rfind("10.77.1.", 0), 0u) << ip;
        // The status is stored as {"alive": {}}.
        const auto status = host.find("status");
        if (status != host.end() && status->is_object() && status->contains("alive")) {
            alive.insert(ip);
        }
    }
    return alive;
}

// The window program under xvfb-run, in a process group of its own, with a fresh home and
// configuration; xdotool talks to its display.
class WindowUnderXvfb {
public:
    explicit WindowUnderXvfb(const fs::path& folder) : m_folder(folder) {
        fs::create_directories(folder / "config");
        fs::create_directories(folder / "cache");
        m_pid = fork();
        if (m_pid == 0) {
            setsid();
            setenv("HOME", folder.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
            setenv("QUARRYMAP_NO_UPDATE_CHECK", "1", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("KETTLE_LANG");
            const std::string script = "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > '" +
                                       (folder / "display.tmp").string() + "' && mv '" +
                                       (folder / "display.tmp").string() + "' '" +
                                       (folder / "display").string() + "' && exec '" +
                                       std::string(QUARRYMAP_BINARY) + "' --lang en";
            execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", "sh", "-c",
                   script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~WindowUnderXvfb() {
        if (m_pid > 0 && !m_ended) {
            kill(-m_pid, SIGTERM);
            if (!waitForExit(5s)) {
                kill(-m_pid, SIGKILL);
                waitForExit(5s);
            }
        }
    }

    bool displayReady() {
        return waitFor(30s, [&] {
            std::ifstream file(m_folder / "display");
            std::string display, authority;
            if (!std::getline(file, display) || display.empty()) {
                return false;
            }
            std::getline(file, authority);
            m_environment = "DISPLAY='" + display + "' XAUTHORITY='" + authority + "' ";
            return true;
        });
    }

    std::string xdotool(const std::string& arguments) {
        return trimmed(capture(m_environment + "xdotool " + arguments + " 2>/dev/null"));
    }
    // The first line of what xdotool prints.
    std::string firstLine(const std::string& arguments) {
        auto text = xdotool(arguments);
        return text.substr(0, text.find('\n'));
    }
    std::string title(const std::string& window) { return xdotool("getwindowname " + window); }

    bool waitForExit(std::chrono::milliseconds limit) {
        return waitFor(limit, [&] {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
            }
            return m_ended;
        });
    }

private:
    fs::path m_folder;
    pid_t m_pid = -1;
    bool m_ended = false;
    std::string m_environment;
};

TEST(WindowSmoke, ScansTheLabAndSavesTheScanWithTheKeyboard) {
    QUARRY_REQUIRE_LAB();
    if (capture("command -v xvfb-run").empty() || capture("command -v xdotool").empty()) {
        GTEST_SKIP() << "needs xvfb-run and xdotool (scripts/packages.d/window.txt)";
    }
    char pattern[] = "/tmp/quarrymap-smoke-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const fs::path saved = folder / "lab-scan.quarrydoc";
    const fs::path savedTyped = folder / "typed-range.quarrydoc";
    {
        WindowUnderXvfb program(folder);
        ASSERT_TRUE(program.displayReady()) << "xvfb-run did not start";

        std::string window;
        ASSERT_TRUE(waitFor(30s, [&] {
            window = program.firstLine("search --onlyvisible --name '^Quarrymap'");
            return !window.empty();
        })) << "no window";
        // The range comes from the scanner's default route.
        ASSERT_TRUE(waitFor(10s, [&] {
            return program.title(window) == "Quarrymap — 10.77.1.0/24";
        })) << program.title(window);

        program.xdotool("windowfocus --sync " + window);
        program.xdotool("key --clearmodifiers ctrl+r");
        ASSERT_TRUE(
            waitFor(10s, [&] { return program.title(window).find("●") != std::string::npos; }))
            << "the scan did not start: " << program.title(window);
        ASSERT_TRUE(waitFor(120s, [&] {
            return program.title(window).find("●") == std::string::npos;
        })) << "the scan did not end";

        program.xdotool("key --clearmodifiers ctrl+s");
        std::string dialog;
        ASSERT_TRUE(waitFor(15s, [&] {
            dialog = program.firstLine(
                "search --onlyvisible --name '^Save this scan to reopen or compare later$'");
            return !dialog.empty();
        })) << "no save dialog";
        program.xdotool("windowfocus --sync " + dialog);
        program.xdotool("key --clearmodifiers ctrl+a");
        program.xdotool("type --delay 15 '" + saved.string() + "'");
        program.xdotool("key --clearmodifiers Return");
        EXPECT_TRUE(waitFor(15s, [&] { return fs::exists(saved); })) << "nothing saved";

        // Whether a window of the program other than the main one shows, such as an open menu
        // (a menu has no WM_NAME that a search by name would find).
        const auto otherWindowShown = [&] {
            return program.xdotool("search --onlyvisible --class quarrymap").find('\n') !=
                   std::string::npos;
        };
        // A range typed into the top bar's field, which sits under the menu bar at the left;
        // Alt chords there type nothing (Alt+F opens the File menu; Escape closes it and leaves
        // its title marked in the menu bar, a second Escape gives the keys back to the field),
        // and Return starts the scan of the range as typed.
        program.xdotool("windowfocus --sync " + window);
        program.xdotool("mousemove --window " + window + " 280 42 click 1");
        program.xdotool("key --clearmodifiers ctrl+a");
        program.xdotool("type --delay 15 '" + std::string(kTypedRange) + "'");
        program.xdotool("key --clearmodifiers alt+z");
        program.xdotool("key --clearmodifiers alt+f");
        ASSERT_TRUE(waitFor(15s, otherWindowShown)) << "Alt+F opened no menu";
        program.xdotool("key --clearmodifiers Escape");
        ASSERT_TRUE(waitFor(15s, [&] { return !otherWindowShown(); })) << "the menu stayed open";
        program.xdotool("key --clearmodifiers Escape");
        program.xdotool("key --clearmodifiers Return");
        ASSERT_TRUE(waitFor(
            20s,
            [&] { return program.title(window) == "Quarrymap — ● " + std::string(kTypedRange); }))
            << "the typed range was not scanned: " << program.title(window);
        ASSERT_TRUE(waitFor(120s, [&] {
            return program.title(window).find("●") == std::string::npos;
        })) << "the scan of the typed range did not end";
        // The range field gave its focus away while its scan ran: a text field has it now, and
        // the menu's keys still reach their commands from there (Ctrl+E is also a line edit's
        // "end of line" key on X11).
        const auto sheet = [&] {
            return program.firstLine("search --onlyvisible --name '^Quarrymap$'");
        };
        program.xdotool("key --clearmodifiers ctrl+e");
        std::string exportSheet;
        ASSERT_TRUE(waitFor(15s, [&] {
            exportSheet = sheet();
            return !exportSheet.empty();
        })) << "Ctrl+E opened no export sheet";
        program.xdotool("windowfocus --sync " + exportSheet);
        program.xdotool("key --clearmodifiers Escape");
        ASSERT_TRUE(waitFor(15s, [&] { return sheet().empty(); })) << "the sheet stayed open";
        program.xdotool("windowfocus --sync " + window);
        program.xdotool("key --clearmodifiers ctrl+s");
        ASSERT_TRUE(waitFor(15s, [&] {
            dialog = program.firstLine(
                "search --onlyvisible --name '^Save this scan to reopen or compare later$'");
            return !dialog.empty();
        })) << "no save dialog for the typed range";
        program.xdotool("windowfocus --sync " + dialog);
        program.xdotool("key --clearmodifiers ctrl+a");
        program.xdotool("type --delay 15 '" + savedTyped.string() + "'");
        program.xdotool("key --clearmodifiers Return");
        EXPECT_TRUE(waitFor(15s, [&] { return fs::exists(savedTyped); })) << "nothing saved";

        program.xdotool("windowfocus --sync " + window);
        program.xdotool("key --clearmodifiers ctrl+q");
        EXPECT_TRUE(program.waitForExit(20s)) << "Ctrl+Q did not quit";
    }

    const auto alive = aliveIn(saved, "10.77.1.0/24");
    for (const auto& peer : localPingablePeers()) {
        EXPECT_TRUE(alive.contains(std::string(peer.address))) << peer.address;
    }
    EXPECT_FALSE(alive.contains("10.77.1.69")); // an unused address of the lab

    // The typed range keeps to its bounds: the peers inside it, nothing outside.
    const auto aliveTyped = aliveIn(savedTyped, kTypedRange);
    for (const auto& peer : localPingablePeers()) {
        const auto last = std::stoi(std::string(peer.address).substr(std::strlen("10.77.1.")));
        EXPECT_EQ(aliveTyped.contains(std::string(peer.address)), last >= 10 && last <= 20)
            << peer.address;
    }
    for (const auto& ip : aliveTyped) {
        const auto last = std::stoi(ip.substr(std::strlen("10.77.1.")));
        EXPECT_TRUE(last >= 10 && last <= 20) << ip;
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace quarry::lab
