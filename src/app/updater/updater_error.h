#pragma once

#include <string>

namespace quarry {

// Why a release check or an installation failed. The updater's own cases carry the payload
// their texts need; `system` carries the description a library or the operating system gave
// (network, TLS, file system, process start).
struct UpdaterError {
    enum class Kind {
        invalidResponse,
        checksumMismatch,
        extractionFailed,
        invalidCodeSignature,
        teamIdentifierMismatch,
        invalidManifest,
        noZipAssetFound,
        appBundleNotFound,
        system,
    };

    Kind kind = Kind::system;
    int status = 0;       // invalidResponse
    std::string expected; // checksumMismatch, teamIdentifierMismatch
    std::string actual;   // checksumMismatch, teamIdentifierMismatch
    std::string message;  // extractionFailed, invalidCodeSignature, system

    static UpdaterError invalidResponse(int status);
    static UpdaterError checksumMismatch(std::string expected, std::string actual);
    static UpdaterError extractionFailed(std::string message);
    static UpdaterError invalidCodeSignature(std::string message);
    static UpdaterError teamIdentifierMismatch(std::string expected, std::string actual);
    static UpdaterError invalidManifest();
    static UpdaterError noZipAssetFound();
    static UpdaterError appBundleNotFound();
    static UpdaterError system(std::string message);

    // The text in the language current at the moment of the call.
    std::string description() const;

    bool operator==(const UpdaterError&) const = default;
};

} // namespace quarry
