#pragma once

// Process-wide settings that change how dates and numbers print, set for one test and put back.

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace quarry {

class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_previous = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZoneGuard() {
        if (m_previous)
            ::setenv("TZ", m_previous->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    std::optional<std::string> m_previous;
};

// Switches the whole C locale to fr_FR.UTF-8 (decimal comma). When the system lacks that
// locale, it is compiled once per test run into a private folder with localedef (from the
// `locales` package) and found through LOCPATH; when that fails too, active() is false.
class FrenchLocale {
public:
    FrenchLocale() {
        m_previous = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "fr_FR.UTF-8") && !generated().empty()) {
            ::setenv("LOCPATH", generated().c_str(), 1);
            std::setlocale(LC_ALL, "fr_FR.UTF-8");
        }
        const char* point = std::localeconv()->decimal_point;
        m_active = point && std::string(point) == ",";
    }
    ~FrenchLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    FrenchLocale(const FrenchLocale&) = delete;
    FrenchLocale& operator=(const FrenchLocale&) = delete;

    bool active() const { return m_active; }
    std::string why() const {
        return "no fr_FR.UTF-8 locale, and localedef could not build one (install the "
               "`locales` package)";
    }

private:
    struct Folder {
        std::filesystem::path path;
        ~Folder() {
            std::error_code ec;
            if (!path.empty())
                std::filesystem::remove_all(path, ec);
        }
    };

    static const std::string& generated() {
        static Folder folder;
        static const std::string path = [] {
            auto dir = std::filesystem::temp_directory_path() /
                       ("quarrymap-locale-" + std::to_string(::getpid()));
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            folder.path = dir;
            std::string command = "localedef -i fr_FR -f UTF-8 '" + (dir / "fr_FR.UTF-8").string() +
                                  "' >/dev/null 2>&1";
            return std::system(command.c_str()) == 0 ? dir.string() : std::string();
        }();
        return path;
    }

    std::string m_previous;
    bool m_active = false;
};

} // namespace quarry
