#include "app/model/saved_scan.h"

#include <fstream>
#include <system_error>

#include "app/model/host_labels.h"
#include "core/model/host.h"
#include "core/model/localization.h"
#include "core/report/json_fields.h"
#include "core/report/snapshot_io.h"

namespace quarry::SavedScan {
namespace {

std::string failure(const std::filesystem::path& file, std::string_view frenchReason,
                    std::string_view englishReason) {
    const std::string name = file.filename().string();
    return L("Impossible d'ouvrir « " + name + " » : " + std::string(frenchReason),
             "Could not open “" + name + "”: " + std::string(englishReason));
}

} // namespace

Result<ScanSnapshot, std::string> read(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        return unexpected(failure(file, "le fichier est introuvable.", "the file does not exist."));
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
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return unexpected(failure(file, "le fichier est illisible.", "the file cannot be read."));
    }
    auto decoded = SnapshotIO::decode(bytes);
    if (!decoded) {
        const std::string detail = JsonFields::describe(decoded.error());
        return unexpected(failure(file, "ce n'est pas un scan enregistré valide (" + detail + ").",
                                  "it is not a valid saved scan (" + detail + ")."));
    }
    return std::move(decoded).value();
}

std::vector<Host> restoredHosts(const ScanSnapshot& snapshot) {
    std::vector<Host> hosts;
    hosts.reserve(snapshot.hosts.size());
    for (const ScanSnapshot::HostRecord& record : snapshot.hosts) {
        hosts.push_back(record.host(VendorStatus::historical));
    }
    return hosts;
}

RestoredHosts restoredHostsWithKeys(const ScanSnapshot& snapshot) {
    RestoredHosts restored{restoredHosts(snapshot), {}};
    restored.keys.assignAll(restored.hosts);
    return restored;
}

ScanSnapshot make(const std::vector<Host>& hosts, const LabelTable& labels,
                  const std::string& rangeInput, std::chrono::system_clock::time_point now) {
    ScanSnapshot snapshot;
    snapshot.version = ScanSnapshot::currentVersion;
    // Saved dates are whole seconds: a fraction is dropped, never rounded up.
    snapshot.createdAt = std::chrono::floor<std::chrono::seconds>(now);
    snapshot.rangeInput = rangeInput;
    snapshot.hosts.reserve(hosts.size());
    for (const Host& host : hosts) {
        snapshot.hosts.emplace_back(host);
    }
    snapshot.labels = HostLabels::ofHosts(labels, hosts);
    return snapshot;
}

} // namespace quarry::SavedScan
