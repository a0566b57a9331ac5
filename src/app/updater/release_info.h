#pragma once

#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>

namespace quarry {

// One release offered by the release feed or a manifest: what the update sheet shows and what
// an installation downloads.
struct ReleaseInfo {
    std::string version; // normalized: trimmed, without a leading "v"
    std::optional<std::int64_t> build;
    QUrl downloadURL;
    std::optional<std::string> sha256; // as the feed wrote it
    std::optional<std::uint64_t> size; // the archive's size in bytes, when the feed announces it
    std::string notesFR;
    std::string notesEN;
    std::optional<QUrl> htmlURL;

    // The notes of the current language, trimmed; the other language's when those are blank.
    std::string notes() const;
    // The same choice for a given language, without reading the process-wide one.
    std::string notes(bool english) const;

    bool operator==(const ReleaseInfo&) const = default;
};

} // namespace quarry
