#include "app/updater/extraction_failure.h"

#include "core/text/count_text.h"
#include "core/text/localized_text.h"
#include "core/text/system_error_text.h"
#include "core/text/visible_text.h"

namespace quarry {

namespace {

ExtractionFailure failure(ExtractionFailure::Kind kind, std::string path = {},
                          std::uint64_t limit = 0, int error = 0) {
    ExtractionFailure f;
    f.kind = kind;
    f.path = std::move(path);
    f.limit = limit;
    f.error = error;
    return f;
}

// " (no space left on device)", or nothing when the reason is unknown.
std::string reasonInParentheses(int error) {
    return error != 0 ? " (" + systemErrorText(error) + ")" : std::string();
}

} // namespace

ExtractionFailure ExtractionFailure::notAnArchive() {
    return failure(Kind::notAnArchive);
}

ExtractionFailure ExtractionFailure::incomplete() {
    return failure(Kind::incomplete);
}

ExtractionFailure ExtractionFailure::unreadableArchive(int error) {
    return failure(Kind::unreadableArchive, {}, 0, error);
}

ExtractionFailure ExtractionFailure::tooManyEntries(std::uint64_t limit) {
    return failure(Kind::tooManyEntries, {}, limit);
}

ExtractionFailure ExtractionFailure::tooLarge(std::uint64_t limit) {
    return failure(Kind::tooLarge, {}, limit);
}

ExtractionFailure ExtractionFailure::unsafePath(std::string path) {
    return failure(Kind::unsafePath, std::move(path));
}

ExtractionFailure ExtractionFailure::namesFolder(std::string path) {
    return failure(Kind::namesFolder, std::move(path));
}

ExtractionFailure ExtractionFailure::nameNotUtf8(std::string path) {
    return failure(Kind::nameNotUtf8, std::move(path));
}

ExtractionFailure ExtractionFailure::pathTooLong(std::string path) {
    return failure(Kind::pathTooLong, std::move(path));
}

ExtractionFailure ExtractionFailure::duplicateEntry(std::string path) {
    return failure(Kind::duplicateEntry, std::move(path));
}

ExtractionFailure ExtractionFailure::unsupportedEntry(std::string path) {
    return failure(Kind::unsupportedEntry, std::move(path));
}

ExtractionFailure ExtractionFailure::linkLeavesFolder(std::string path) {
    return failure(Kind::linkLeavesFolder, std::move(path));
}

ExtractionFailure ExtractionFailure::writeThroughLink(std::string path) {
    return failure(Kind::writeThroughLink, std::move(path));
}

ExtractionFailure ExtractionFailure::unwritable(std::string path, int error) {
    return failure(Kind::unwritable, std::move(path), 0, error);
}

ExtractionFailure ExtractionFailure::damaged(std::string path) {
    return failure(Kind::damaged, std::move(path));
}

std::string ExtractionFailure::description() const {
    const auto number = static_cast<long long>(limit);
    // Named by the archive, which nothing has vouched for yet.
    const std::string shown = text::visibleText(path);
    switch (kind) {
    case Kind::notAnArchive:
        return L("ce n'est pas une archive ZIP lisible", "it is not a readable ZIP archive");
    case Kind::incomplete:
        return L("le téléchargement est incomplet (l'archive est tronquée)",
                 "the download is incomplete (the archive is cut short)");
    case Kind::unreadableArchive:
        return L("lecture de l'archive impossible", "could not read the archive") +
               reasonInParentheses(error);
    case Kind::tooManyEntries:
        return L("l'archive contient plus de ", "the archive holds more than ") +
               Format::groupedCount(number, L("élément", "entry"), L("éléments", "entries"));
    case Kind::tooLarge:
        return L("l'archive dépasse ", "the archive expands beyond ") +
               Format::groupedCount(number, L("octet", "byte")) + L(" une fois décompressée", "");
    case Kind::unsafePath:
        return L("chemin dangereux dans l'archive : ", "unsafe path in the archive: ") + shown;
    case Kind::namesFolder:
        return L("un élément désigne le dossier de décompression lui-même (" + shown + ")",
                 "an entry names the extraction folder itself (" + shown + ")");
    case Kind::nameNotUtf8:
        if (shown.empty()) {
            return L("un nom de l'archive n'est pas en UTF-8 valide",
                     "a name in the archive is not valid UTF-8");
        }
        return L("nom qui n'est pas en UTF-8 valide dans l'archive : ",
                 "name that is not valid UTF-8 in the archive: ") +
               shown;
    case Kind::pathTooLong:
        return L("chemin trop long une fois décompressé : ", "path too long once extracted: ") +
               shown;
    case Kind::duplicateEntry:
        return L("l'archive contient plusieurs éléments nommés ",
                 "the archive holds more than one entry named ") +
               shown;
    case Kind::unsupportedEntry:
        return L("élément non pris en charge dans l'archive : ",
                 "unsupported entry in the archive: ") +
               shown;
    case Kind::linkLeavesFolder:
        return L("lien qui sort du dossier de l'archive : ",
                 "link leaving the archive's folder: ") +
               shown;
    case Kind::writeThroughLink:
        return L("écriture à travers un lien : ", "writing through a link: ") + shown;
    case Kind::unwritable:
        if (shown.empty()) {
            return L("écriture dans le dossier de décompression impossible",
                     "could not write to the extraction folder") +
                   reasonInParentheses(error);
        }
        return L("écriture de " + shown + " impossible", "could not write " + shown) +
               reasonInParentheses(error);
    case Kind::damaged:
        if (shown.empty()) {
            return L("l'archive est endommagée", "the archive is damaged");
        }
        return L("l'archive est endommagée (élément " + shown + ")",
                 "the archive is damaged (entry " + shown + ")");
    }
    return {};
}

} // namespace quarry
