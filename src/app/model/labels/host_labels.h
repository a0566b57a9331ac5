#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/model/mac_address.h"

#include <QStringView>

namespace quarry {

struct Host;

// The edits of the user's label table. A label is stored under the host's anchor (canonical
// MAC when its MAC parses, else its address) so that it follows the device from scan to scan;
// readers find it with MACAddress::label or LabelIndex. Saving is the caller's.
namespace HostLabels {

// The longest label, in characters (code points): what the editor holds, what is stored and
// what a saved scan may bring back are counted alike, so a label the user gave is never refused
// when a scan returns. Code points, not what a reader sees as one character (a grapheme
// cluster), since they bound the bytes a label takes: a single cluster may hold any number of
// combining marks.
inline constexpr std::size_t maxLabelCharacters = 1000;

// The characters (code points) of a text.
std::size_t characterCount(QStringView text);

// The end of the longest part of `text` that starts at `from`, ends at `to` at the latest,
// holds at most `characters` characters and ends between two grapheme clusters, so that a
// character a reader sees as one (an accent and its letter, a flag, an emoji with its skin
// tone) is never split; `from` when no such part holds a character.
qsizetype fittingEnd(QStringView text, qsizetype from, qsizetype to, std::size_t characters);

// Sets, replaces or clears (nothing, or a blank text) the label of `host`. Every other written
// form of the host's MAC and the entry under its address are dropped, so the device keeps one
// entry. The text is stored trimmed of white space and line breaks, and cut to
// maxLabelCharacters between two grapheme clusters (fittingEnd).
// `otherForms`: whether `labels` may hold a MAC under a key other than its canonical one; the
// keys are read only when it may.
enum class OtherForms { mayBeHeld, noneHeld };
void set(LabelTable& labels, const std::optional<std::string>& text, const Host& host,
         OtherForms otherForms = OtherForms::mayBeHeld);
// Whether a key of `labels` is a MAC written otherwise than in its canonical form.
bool holdsOtherForms(const LabelTable& labels);

// The positions of the hosts whose label may change when that of `edited` is set: the same
// MAC in any written form, or the same address.
std::vector<std::size_t> sharingLabel(const Host& edited, const std::vector<Host>& hosts);

// What another table may add to the user's: it must never grow the preferences file past what
// the store reads back. An anchor is a MAC or an address text; a label is a short text.
inline constexpr std::size_t maxMergedKeyBytes = 64;
// Keys and labels of the whole table, in UTF-8 bytes: thousands of labels, a few MiB written.
inline constexpr std::size_t maxTableBytes = 1024 * 1024;

struct MergeOutcome {
    int added = 0;
    int refused = 0; // too long, or beyond what the table may hold

    friend bool operator==(const MergeOutcome&, const MergeOutcome&) = default;
};

// Adds the entries of another table whose keys `labels` does not hold, within the bounds
// above, in key order; a key already present keeps the user's text and is not counted.
MergeOutcome mergeMissing(LabelTable& labels, const LabelTable& other);

// The labels of the listed hosts only, each under the host's anchor (a later host with the
// same anchor wins), as a saved scan carries them.
LabelTable ofHosts(const LabelTable& labels, const std::vector<Host>& hosts);

} // namespace HostLabels
} // namespace quarry
