#include "app/updater/extraction_failure.h"

#include "core/text/count_text.h"
#include "core/text/localized_text.h"
#include "core/text/system_error_text.h"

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

std::string ExtractionFailure::description() const {
    const auto number = static_cast<long long>(limit);
    switch (kind) {
    case Kind::notAnArchive:
        return L("ce n'est pas une archive ZIP lisible", "it is not a readable ZIP archive");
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
        return L("chemin dangereux dans l'archive : ", "unsafe path in the archive: ") + path;
    case Kind::unsupportedEntry:
        return L("élément non pris en charge dans l'archive : ",
                 "unsupported entry in the archive: ") +
               path;
    case Kind::linkLeavesFolder:
        return L("lien qui sort du dossier de l'archive : ",
                 "link leaving the archive's folder: ") +
               path;
    case Kind::writeThroughLink:
        return L("écriture à travers un lien : ", "writing through a link: ") + path;
    case Kind::unwritable:
        if (path.empty()) {
            return L("écriture dans le dossier de décompression impossible",
                     "could not write to the extraction folder") +
                   reasonInParentheses(error);
        }
        return L("écriture de " + path + " impossible", "could not write " + path) +
               reasonInParentheses(error);
    }
    return {};
}

} // namespace quarry
