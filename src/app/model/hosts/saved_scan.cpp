#include "app/model/hosts/saved_scan.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "app/model/labels/host_labels.h"
#include "core/model/host.h"
#include "core/model/localization.h"
#include "core/model/model_coding.h"
#include "core/report/snapshot_io.h"
#include "core/text/byte_size_text.h"
#include "core/text/shown_file_name.h"
#include "core/text/system_error_text.h"

namespace quarry::SavedScan {
namespace {

// "Could not open “name”: " and the reason, in the current language.
std::string failure(const std::filesystem::path& file, std::string_view reason) {
    const std::string name = shownFileName(file);
    return L("Impossible d'ouvrir «\u00A0" + name + "\u00A0» : ",
             "Could not open “" + name + "”: ") +
           std::string(reason);
}

std::string failure(const std::filesystem::path& file, std::string_view frenchReason,
                    std::string_view englishReason) {
    return failure(file, L(frenchReason, englishReason));
}

// Why nothing can be opened at `file`, whose status could not be read with `error` (or read as
// nothing there at all).
std::string whyNotThere(const std::filesystem::path& file, std::error_code error) {
    if (error == std::errc::too_many_symbolic_link_levels) {
        return L("ses liens symboliques forment une boucle.", "its symbolic links form a loop.");
    }
    std::error_code linkError;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, linkError))) {
        return L("c'est un lien symbolique vers un fichier qui n'existe pas.",
                 "it is a symbolic link to a file that does not exist.");
    }
    if (!error || error == std::errc::no_such_file_or_directory) {
        return L("le fichier est introuvable.", "the file does not exist.");
    }
    return systemErrorText(error.value()) + ".";
}

std::string cannotBeRead(int error) {
    if (error == 0) {
        return L("le fichier est illisible.", "the file cannot be read.");
    }
    return L("le fichier est illisible : ", "the file cannot be read: ") + systemErrorText(error) +
           ".";
}

// The decoder's sentence as a clause that goes inside parentheses, after the place in the
// document it is about: "hosts[0].role: "router" is not a known value".
std::string clause(const DecodingError& error) {
    std::string text = error.description;
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    if (error.codingPath.empty()) {
        return text;
    }
    return error.codingPath + L(" : ", ": ") + text;
}

} // namespace

Result<std::string, std::string> encode(const ScanSnapshot& snapshot,
                                        const std::filesystem::path& file, std::stop_token stop) {
    auto bytes = SnapshotIO::encode(snapshot, maxFileBytes, std::move(stop));
    if (bytes) {
        return std::move(bytes).value();
    }
    const auto size = bytes.error().sizeOverBound;
    if (!size) {
        return unexpected(bytes.error().description);
    }
    const std::string name = file.filename().string();
    return unexpected(
        L("Impossible d'enregistrer «\u00A0" + name + "\u00A0» : ",
          "Could not save “" + name + "”: ") +
        L("le fichier ferait " + mebibyteText(*size) + ", plus que les " +
              mebibyteText(maxFileBytes) +
              " qu'un scan enregistré peut faire pour être rouvert. Rien n'a été écrit.",
          "the file would take " + mebibyteText(*size) + ", more than the " +
              mebibyteText(maxFileBytes) +
              " a saved scan may take to be opened again. Nothing was written."));
}

Result<ScanSnapshot, std::string> read(const std::filesystem::path& file, std::stop_token stop) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        return unexpected(failure(file, whyNotThere(file, ec)));
    }
    // A device or a pipe could be endless or block: only plain files are documents.
    if (!std::filesystem::is_regular_file(status)) {
        return unexpected(
            failure(file, "ce n'est pas un fichier ordinaire.", "it is not a regular file."));
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        return unexpected(failure(file, "le fichier est illisible.", "the file cannot be read."));
    }
    if (size > maxFileBytes) {
        return unexpected(failure(file, "le fichier est trop grand pour être un scan enregistré.",
                                  "the file is too large to be a saved scan."));
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return unexpected(failure(file, cannotBeRead(errno)));
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return unexpected(failure(file, cannotBeRead(EIO)));
    }
    auto decoded = SnapshotIO::decode(bytes, std::move(stop));
    if (!decoded) {
        const std::string detail = clause(decoded.error());
        return unexpected(
            failure(file, L("ce n'est pas un scan enregistré valide (" + detail + ").",
                            "it is not a valid saved scan (" + detail + ").")));
    }
    return std::move(decoded).value();
}

std::vector<Host> restoredHosts(std::vector<Host> hosts) {
    for (Host& host : hosts) {
        host.id = Uuid::random();
        host.vendorStatus = VendorStatus::historical;
        host.discoveredBy.reset();
    }
    return hosts;
}

RestoredHosts restoredHostsWithKeys(std::vector<Host> hosts,
                                    std::optional<ShownHostList::Rules> rules) {
    RestoredHosts restored;
    restored.hosts = restoredHosts(std::move(hosts));
    restored.keys.assignAll(restored.hosts);
    restored.index = HostIndex::of(restored.hosts);
    for (const Host& host : restored.hosts) {
        restored.aliveCount += host.status == Host::Status::alive;
        restored.deadCount += host.status == Host::Status::dead;
        if (!host.services.empty()) {
            restored.withServices.insert(host.id);
        }
    }
    if (rules) {
        restored.shown =
            ShownHostList::Prepared::of(restored.hosts, restored.keys, std::move(*rules));
    }
    return restored;
}

ScanSnapshot make(std::vector<Host> hosts, const LabelTable& labels, const std::string& rangeInput,
                  std::chrono::system_clock::time_point now) {
    ScanSnapshot snapshot;
    snapshot.version = ScanSnapshot::currentVersion;
    // Saved dates are whole seconds: a fraction is dropped, never rounded up.
    snapshot.createdAt = std::chrono::floor<std::chrono::seconds>(now);
    snapshot.rangeInput = rangeInput;
    snapshot.labels = HostLabels::ofHosts(labels, hosts);
    snapshot.hosts = std::move(hosts);
    for (Host& host : snapshot.hosts) {
        host.id = Uuid();
        host.discoveredBy.reset();
    }
    return snapshot;
}

} // namespace quarry::SavedScan
