#pragma once

#include <cstdint>
#include <string>

#include "app/updater/bundle_defect.h"
#include "app/updater/extraction_failure.h"
#include "app/updater/signature_failure.h"

namespace quarry {

// Why a release check or an installation failed. The updater's own cases carry the values their
// texts need, worded in the user's language only by description(); `system` carries a text
// already in it (network, TLS, file system, process start).
struct UpdaterError {
    enum class Kind {
        invalidResponse,
        checksumMismatch,
        sizeMismatch,
        unusableAnnouncedSize,
        extractionFailed,
        invalidCodeSignature,
        teamIdentifierMismatch,
        invalidManifest,
        noZipAssetFound,
        appBundleNotFound,
        foreignBundle,
        invalidBundleInfo,
        bundleInfoTooLarge,
        invalidVersion,
        versionMismatch,
        notNewer,
        unusableBundle,
        installInProgress,
        transferFailed,
        installStepFailed,
        system,
    };

    // How a transfer with the update server failed, as users meet it. Every code of the
    // download library falls in one of these families; the library's own (English) text is
    // never shown.
    enum class Transfer {
        cutShort,         // the connection closed before the announced end
        timedOut,         // no whole answer within the request's time-out
        hostNotFound,     // the server's name did not resolve
        couldNotConnect,  // error: why (ECONNREFUSED: the server refused)
        certificate,      // the server's certificate was not accepted
        secureConnection, // the TLS exchange failed otherwise
        // The families of the codes users rarely meet, told with the code (`code`).
        connectionLost,     // the connection broke off, or closed without an answer
        unreadableAnswer,   // the answer could not be decoded
        tooManyRedirects,   // the server sent the request on too many times
        answerNotKept,      // this process could not keep the answer it received
        protocolNotAllowed, // the address, or one it was sent on to, is of a refused protocol
        malformedAddress,   // the address cannot be read as one
        proxyFailed,        // the proxy between here and the server failed
        accessRefused,      // the server refused access to what was asked
        nothingAtAddress,   // nothing could be read at the address
        localFailure,       // the download library could not work on this machine
        exchangeFailed,     // any other code: the exchange with the server failed
    };

    // Why the size a release announces for its archive cannot be right.
    enum class AnnouncedSize {
        empty,          // 0 bytes
        notWholeNumber, // negative, fractional, or no number at all
        overLimit,      // past what an update downloads (`expected`)
    };

    // What the installation could not do on this machine before the archive was checked.
    enum class InstallStep {
        lockBundleFolder,
        makeTemporaryFolder,
        saveArchive,
        makeExtractionFolder,
    };

    Kind kind = Kind::system;
    int status = 0; // invalidResponse
    // checksumMismatch, sizeMismatch, unusableAnnouncedSize (the limit),
    // teamIdentifierMismatch (empty: none), foreignBundle, versionMismatch, notNewer (the
    // running version)
    std::string expected;
    // checksumMismatch, sizeMismatch, unusableAnnouncedSize (the size), teamIdentifierMismatch,
    // foreignBundle, versionMismatch, notNewer (the archive's version)
    std::string actual;
    AnnouncedSize announcedSize = AnnouncedSize::empty;  // unusableAnnouncedSize
    ExtractionFailure extraction;                        // extractionFailed
    SignatureFailure signature;                          // invalidCodeSignature
    BundleDefect defect;                                 // unusableBundle
    Transfer transfer = Transfer::exchangeFailed;        // transferFailed
    InstallStep step = InstallStep::makeTemporaryFolder; // installStepFailed
    int error = 0; // transferFailed (couldNotConnect), installStepFailed: the errno, 0 unknown
    int code = 0;  // transferFailed: the download library's code, shown when not 0
    std::string message; // system

    static UpdaterError invalidResponse(int status);
    static UpdaterError checksumMismatch(std::string expected, std::string actual);
    // The download is not as long as the release feed announced: shorter, it is incomplete.
    static UpdaterError sizeMismatch(std::uint64_t announced, std::uint64_t received);
    // The release announces a size its archive cannot have: 0 bytes, no whole number, or more
    // than `limit` bytes (`size`, for that case).
    static UpdaterError unusableAnnouncedSize(AnnouncedSize reason, std::uint64_t size = 0,
                                              std::uint64_t limit = 0);
    static UpdaterError extractionFailed(ExtractionFailure failure);
    static UpdaterError invalidCodeSignature(SignatureFailure failure);
    static UpdaterError teamIdentifierMismatch(std::string expected, std::string actual);
    static UpdaterError invalidManifest();
    static UpdaterError noZipAssetFound();
    static UpdaterError appBundleNotFound();
    // The signed bundle names another application than ours; `actual` is empty when it names
    // none.
    static UpdaterError foreignBundle(std::string expected, std::string actual);
    // The signed bundle's bundle.json is missing or holds no JSON object.
    static UpdaterError invalidBundleInfo();
    // The signed bundle's bundle.json is larger than the updater reads.
    static UpdaterError bundleInfoTooLarge();
    // The signed bundle's version or build is no version: not a text, or far too long.
    static UpdaterError invalidVersion();
    // The signed bundle's version (and build) differ from what the release offered.
    static UpdaterError versionMismatch(std::string offered, std::string actual);
    // The signed bundle is not newer than the running copy.
    static UpdaterError notNewer(std::string running, std::string actual);
    // The bundle could not be started once in place (a link, no executable program).
    static UpdaterError unusableBundle(BundleDefect defect);
    // Another copy holds the installation lock of the same bundle.
    static UpdaterError installInProgress();
    static UpdaterError transferFailed(Transfer transfer, int error = 0);
    // A transfer failed with a code users rarely meet, which the text keeps.
    static UpdaterError transferFailedWithCode(Transfer transfer, int code);
    static UpdaterError installStepFailed(InstallStep step, int error);
    static UpdaterError system(std::string message);

    // The text in the language current at the moment of the call.
    std::string description() const;

    bool operator==(const UpdaterError&) const = default;
};

} // namespace quarry
