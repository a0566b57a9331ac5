#include "app/updater/updater_error.h"

#include <cerrno>

#include "app/updater/app_bundle.h"
#include "core/model/localization.h"
#include "core/text/byte_size_text.h"
#include "core/text/count_text.h"
#include "core/text/system_error_text.h"
#include "core/text/visible_text.h"

namespace quarry {

namespace {

// The first `count` characters (not bytes) of a UTF-8 text.
std::string prefixCharacters(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && seen++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

UpdaterError withKind(UpdaterError::Kind kind) {
    UpdaterError e;
    e.kind = kind;
    return e;
}

// The sentence, without its final stop, that tells how a transfer failed.
std::string transferSentence(UpdaterError::Transfer transfer, int error) {
    using Transfer = UpdaterError::Transfer;
    switch (transfer) {
    case Transfer::cutShort:
        return L("Le téléchargement a été interrompu : la connexion s'est fermée avant la fin",
                 "The download was cut short: the connection closed before the end");
    case Transfer::timedOut:
        return L("Le serveur de mises à jour n'a pas répondu à temps",
                 "The update server did not answer in time");
    case Transfer::hostNotFound:
        return L("Le nom du serveur de mises à jour est introuvable",
                 "The update server's name could not be found");
    case Transfer::couldNotConnect:
        if (error == ECONNREFUSED) {
            return L("Le serveur de mises à jour a refusé la connexion",
                     "The update server refused the connection");
        }
        return L("Connexion au serveur de mises à jour impossible",
                 "Could not connect to the update server") +
               (error != 0 ? " (" + systemErrorText(error) + ")" : std::string());
    case Transfer::certificate:
        return L("Le certificat du serveur de mises à jour n'a pas été accepté",
                 "The update server's certificate was not accepted");
    case Transfer::secureConnection:
        return L("La connexion sécurisée avec le serveur de mises à jour a échoué",
                 "The secure connection with the update server failed");
    case Transfer::connectionLost:
        return L("La connexion avec le serveur de mises à jour a été rompue",
                 "The connection with the update server broke off");
    case Transfer::unreadableAnswer:
        return L("La réponse du serveur de mises à jour est illisible",
                 "The update server's answer could not be decoded");
    case Transfer::tooManyRedirects:
        return L("Le serveur de mises à jour a renvoyé la demande trop de fois",
                 "The update server sent the request on too many times");
    case Transfer::answerNotKept:
        return L("La réponse du serveur de mises à jour n'a pas pu être conservée",
                 "The update server's answer could not be kept");
    case Transfer::protocolNotAllowed:
        return L("L'adresse de la mise à jour, ou celle vers laquelle le serveur l'a renvoyée, "
                 "utilise un protocole refusé",
                 "The update's address, or one the server sent it on to, uses a protocol that is "
                 "refused");
    case Transfer::malformedAddress:
        return L("L'adresse de la mise à jour n'est pas valide",
                 "The update's address is not valid");
    case Transfer::proxyFailed:
        return L("Le passage par le proxy vers le serveur de mises à jour a échoué",
                 "Going through the proxy to the update server failed");
    case Transfer::accessRefused:
        return L("Le serveur de mises à jour a refusé l'accès", "The update server refused access");
    case Transfer::nothingAtAddress:
        return L("Rien n'a pu être lu à l'adresse de la mise à jour",
                 "Nothing could be read at the update's address");
    case Transfer::localFailure:
        return L("Le téléchargement n'a pas pu se faire sur cet ordinateur",
                 "The download could not be done on this computer");
    case Transfer::exchangeFailed:
        break;
    }
    return L("L'échange avec le serveur de mises à jour a échoué",
             "The exchange with the update server failed");
}

std::string transferText(UpdaterError::Transfer transfer, int error, int code) {
    const std::string number = std::to_string(code);
    return transferSentence(transfer, error) +
           (code != 0 ? L(" (erreur " + number + ")", " (error " + number + ")") : std::string()) +
           ".";
}

// "1 234 octets", "1 octet", "0 octet"; "1,234 bytes", "1 byte", "0 bytes".
std::string byteText(std::uint64_t count) {
    const std::string number = Format::grouped(static_cast<long long>(count));
    return number + L(count < 2 ? " octet" : " octets", count == 1 ? " byte" : " bytes");
}

std::string announcedSizeText(UpdaterError::AnnouncedSize reason, std::uint64_t size,
                              std::uint64_t limit) {
    using Reason = UpdaterError::AnnouncedSize;
    switch (reason) {
    case Reason::empty:
        return L("La version annonce une archive vide (0 octet).",
                 "The release announces an empty archive (0 bytes).");
    case Reason::notWholeNumber:
        return L("La version annonce pour son archive une taille qui n'est pas un nombre entier "
                 "d'octets.",
                 "The release announces a size for its archive that is not a whole number of "
                 "bytes.");
    case Reason::overLimit:
        break;
    }
    return L("La version annonce une archive de " + byteText(size) + ", plus que les " +
                 mebibyteText(limit) + " qu'une mise à jour peut télécharger.",
             "The release announces an archive of " + byteText(size) + ", more than the " +
                 mebibyteText(limit) + " an update may download.");
}

std::string installStepText(UpdaterError::InstallStep step, int error) {
    using Step = UpdaterError::InstallStep;
    std::string what;
    switch (step) {
    case Step::lockBundleFolder:
        what = L("Verrouillage du dossier de l'application impossible",
                 "Could not lock the application's folder");
        break;
    case Step::makeTemporaryFolder:
        what = L("Création du dossier temporaire de la mise à jour impossible",
                 "Could not create the update's temporary folder");
        break;
    case Step::saveArchive:
        what = L("Enregistrement de l'archive téléchargée impossible",
                 "Could not save the downloaded archive");
        break;
    case Step::makeExtractionFolder:
        what = L("Création du dossier de décompression impossible",
                 "Could not create the extraction folder");
        break;
    }
    return what + (error != 0 ? L(" : ", ": ") + systemErrorText(error) : std::string()) + ".";
}

} // namespace

UpdaterError UpdaterError::invalidResponse(int status) {
    UpdaterError e;
    e.kind = Kind::invalidResponse;
    e.status = status;
    return e;
}

UpdaterError UpdaterError::checksumMismatch(std::string expected, std::string actual) {
    UpdaterError e;
    e.kind = Kind::checksumMismatch;
    e.expected = std::move(expected);
    e.actual = std::move(actual);
    return e;
}

UpdaterError UpdaterError::sizeMismatch(std::uint64_t announced, std::uint64_t received) {
    UpdaterError e = withKind(Kind::sizeMismatch);
    e.expected = std::to_string(announced);
    e.actual = std::to_string(received);
    return e;
}

UpdaterError UpdaterError::unusableAnnouncedSize(AnnouncedSize reason, std::uint64_t size,
                                                 std::uint64_t limit) {
    UpdaterError e = withKind(Kind::unusableAnnouncedSize);
    e.announcedSize = reason;
    e.actual = std::to_string(size);
    e.expected = std::to_string(limit);
    return e;
}

UpdaterError UpdaterError::extractionFailed(ExtractionFailure failure) {
    UpdaterError e = withKind(Kind::extractionFailed);
    e.extraction = std::move(failure);
    return e;
}

UpdaterError UpdaterError::invalidCodeSignature(SignatureFailure failure) {
    UpdaterError e = withKind(Kind::invalidCodeSignature);
    e.signature = std::move(failure);
    return e;
}

UpdaterError UpdaterError::teamIdentifierMismatch(std::string expected, std::string actual) {
    UpdaterError e;
    e.kind = Kind::teamIdentifierMismatch;
    e.expected = std::move(expected);
    e.actual = std::move(actual);
    return e;
}

UpdaterError UpdaterError::invalidManifest() {
    return withKind(Kind::invalidManifest);
}

UpdaterError UpdaterError::noZipAssetFound() {
    return withKind(Kind::noZipAssetFound);
}

UpdaterError UpdaterError::appBundleNotFound() {
    return withKind(Kind::appBundleNotFound);
}

UpdaterError UpdaterError::foreignBundle(std::string expected, std::string actual) {
    UpdaterError e = withKind(Kind::foreignBundle);
    e.expected = std::move(expected);
    e.actual = std::move(actual);
    return e;
}

UpdaterError UpdaterError::invalidBundleInfo() {
    return withKind(Kind::invalidBundleInfo);
}

UpdaterError UpdaterError::bundleInfoTooLarge() {
    return withKind(Kind::bundleInfoTooLarge);
}

UpdaterError UpdaterError::invalidVersion() {
    return withKind(Kind::invalidVersion);
}

UpdaterError UpdaterError::versionMismatch(std::string offered, std::string actual) {
    UpdaterError e = withKind(Kind::versionMismatch);
    e.expected = std::move(offered);
    e.actual = std::move(actual);
    return e;
}

UpdaterError UpdaterError::notNewer(std::string running, std::string actual) {
    UpdaterError e = withKind(Kind::notNewer);
    e.expected = std::move(running);
    e.actual = std::move(actual);
    return e;
}

UpdaterError UpdaterError::unusableBundle(BundleDefect defect) {
    UpdaterError e = withKind(Kind::unusableBundle);
    e.defect = std::move(defect);
    return e;
}

UpdaterError UpdaterError::installInProgress() {
    return withKind(Kind::installInProgress);
}

UpdaterError UpdaterError::transferFailed(Transfer transfer, int error) {
    UpdaterError e = withKind(Kind::transferFailed);
    e.transfer = transfer;
    e.error = error;
    return e;
}

UpdaterError UpdaterError::transferFailedWithCode(Transfer transfer, int code) {
    UpdaterError e = withKind(Kind::transferFailed);
    e.transfer = transfer;
    e.code = code;
    return e;
}

UpdaterError UpdaterError::installStepFailed(InstallStep step, int error) {
    UpdaterError e = withKind(Kind::installStepFailed);
    e.step = step;
    e.error = error;
    return e;
}

UpdaterError UpdaterError::system(std::string message) {
    UpdaterError e;
    e.kind = Kind::system;
    e.message = std::move(message);
    return e;
}

std::string UpdaterError::description() const {
    // What a bundle says of itself, or a release of itself, before anything vouched for it.
    const std::string shownExpected = text::visibleText(expected);
    const std::string shownActual = text::visibleText(actual);
    switch (kind) {
    case Kind::invalidResponse: {
        const std::string code = std::to_string(status);
        return L("Réponse serveur invalide (HTTP " + code + ").",
                 "Invalid server response (HTTP " + code + ").");
    }
    case Kind::checksumMismatch: {
        const std::string e12 = prefixCharacters(expected, 12) + "…";
        const std::string a12 = prefixCharacters(actual, 12) + "…";
        return L("Empreinte SHA-256 invalide (attendue : " + e12 + ", reçue : " + a12 + ").",
                 "SHA-256 checksum mismatch (expected: " + e12 + ", got: " + a12 + ").");
    }
    case Kind::sizeMismatch: {
        const auto announced = std::stoull(expected);
        const auto received = std::stoull(actual);
        if (received < announced) {
            // A size check before the archive is opened: no extraction failed.
            return L("Le téléchargement est incomplet : " + byteText(received) +
                         (received < 2 ? " reçu" : " reçus") + " sur un total annoncé de " +
                         byteText(announced) + ".",
                     "The download is incomplete: " + byteText(received) + " received of the " +
                         Format::grouped(static_cast<long long>(announced)) + " announced.");
        }
        return L("L'archive téléchargée fait " + byteText(received) +
                     (announced < 2 ? " et non le " : " et non les ") + byteText(announced) +
                     (announced < 2 ? " annoncé." : " annoncés."),
                 "The downloaded archive is " + byteText(received) + " long, not the " +
                     byteText(announced) + " announced.");
    }
    case Kind::unusableAnnouncedSize:
        return announcedSizeText(announcedSize, std::stoull(actual), std::stoull(expected));
    case Kind::extractionFailed:
        return L("Échec de la décompression de l'archive : ", "Archive extraction failed: ") +
               extraction.description() + ".";
    case Kind::invalidCodeSignature:
        return L("Signature de code invalide : ", "Invalid code signature: ") +
               signature.description() + ".";
    case Kind::teamIdentifierMismatch: {
        const std::string wanted = expected.empty() ? L("aucun", "none") : expected;
        return L("Identifiant d'équipe incohérent (attendu : " + wanted + ", reçu : " + actual +
                     ").",
                 "Team identifier mismatch (expected: " + wanted + ", got: " + actual + ").");
    }
    case Kind::invalidManifest:
        return L("Format de manifeste de mise à jour invalide.", "Invalid update manifest format.");
    case Kind::noZipAssetFound:
        return L("Aucune archive .zip trouvée dans cette version.",
                 "No .zip archive found in this release.");
    case Kind::appBundleNotFound:
        return L("Aucune application (.app) trouvée dans l'archive.",
                 "No application (.app) bundle found in archive.");
    case Kind::foreignBundle:
        if (actual.empty()) {
            return L("L'archive contient une application sans identifiant au lieu de " +
                         shownExpected + ".",
                     "The archive holds an application without an identifier instead of " +
                         shownExpected + ".");
        }
        return L("L'archive contient une autre application (" + shownActual + ") que " +
                     shownExpected + ".",
                 "The archive holds another application (" + shownActual + ") than " +
                     shownExpected + ".");
    case Kind::invalidBundleInfo:
        return L("L'application de l'archive n'a pas de fichier bundle.json lisible.",
                 "The application in the archive has no readable bundle.json file.");
    case Kind::bundleInfoTooLarge:
        return L("Le fichier bundle.json de l'application de l'archive dépasse " +
                     mebibyteText(app_bundle::maxInfoBytes) + ".",
                 "The bundle.json file of the application in the archive is larger than " +
                     mebibyteText(app_bundle::maxInfoBytes) + ".");
    case Kind::invalidVersion:
        return L("L'application de l'archive porte un numéro de version invalide.",
                 "The application in the archive has an invalid version number.");
    case Kind::versionMismatch:
        return L("L'archive contient la version " + shownActual + " et non la version proposée " +
                     shownExpected + ".",
                 "The archive holds version " + shownActual + ", not the offered version " +
                     shownExpected + ".");
    case Kind::notNewer:
        return L("L'archive contient la version " + shownActual +
                     ", qui n'est pas plus récente que la version en cours " + shownExpected + ".",
                 "The archive holds version " + shownActual +
                     ", which is not newer than the running version " + shownExpected + ".");
    case Kind::unusableBundle:
        return L("Application inutilisable dans l'archive : ",
                 "Unusable application in the archive: ") +
               defect.description() + ".";
    case Kind::installInProgress:
        return L("Une autre copie de Quarrymap installe déjà une mise à jour.",
                 "Another copy of Quarrymap is already installing an update.");
    case Kind::transferFailed:
        return transferText(transfer, error, code);
    case Kind::installStepFailed:
        return installStepText(step, error);
    case Kind::system:
        return message;
    }
    return message;
}

} // namespace quarry
