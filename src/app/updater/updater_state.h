#pragma once

#include <optional>
#include <string>

#include "app/updater/release_info.h"

namespace quarry {

// What the update sheet shows. Equality compares the case and its payload.
class UpdaterState {
public:
    enum class Kind {
        idle,
        checking,
        upToDate,         // text: the running version
        updateAvailable,  // release
        finishingCleanUp, // an installation waits for the start-up clean-up of an earlier one
        downloading,      // progress: 0.1, 0.85, 1.0
        installing,
        failed, // text: the error's description, frozen in the language of that moment
    };

    UpdaterState() = default;

    static UpdaterState idle();
    static UpdaterState checking();
    static UpdaterState upToDate(std::string currentVersion);
    static UpdaterState updateAvailable(ReleaseInfo release);
    static UpdaterState finishingCleanUp();
    static UpdaterState downloading(double progress);
    static UpdaterState installing();
    static UpdaterState failed(std::string message);

    Kind kind() const { return m_kind; }
    // The version of `upToDate` or the message of `failed`; empty otherwise.
    const std::string& text() const { return m_text; }
    double progress() const { return m_progress; }
    const std::optional<ReleaseInfo>& release() const { return m_release; }

    bool operator==(const UpdaterState&) const = default;

private:
    explicit UpdaterState(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::idle;
    std::string m_text;
    double m_progress = 0;
    std::optional<ReleaseInfo> m_release;
};

} // namespace quarry
