#include "app/updater/signature_failure.h"

#include <cerrno>

#include "core/text/localized_text.h"
#include "core/text/system_error_text.h"
#include "core/text/visible_text.h"

namespace quarry {

SignatureFailure SignatureFailure::signatureUnreadable(int error) {
    SignatureFailure f = withKind(Kind::signatureUnreadable);
    f.error = error;
    return f;
}

SignatureFailure SignatureFailure::withKind(Kind kind) {
    SignatureFailure f;
    f.kind = kind;
    return f;
}

SignatureFailure SignatureFailure::aboutFile(Kind kind, std::string path) {
    SignatureFailure f = withKind(kind);
    f.path = std::move(path);
    return f;
}

SignatureFailure SignatureFailure::unlistable(int error) {
    SignatureFailure f = withKind(Kind::unlistable);
    f.error = error;
    return f;
}

std::string SignatureFailure::description() const {
    // Named by the archive, whose signature is what failed.
    const std::string shown = text::visibleText(path);
    switch (kind) {
    case Kind::signatureUnreadable:
        if (error == 0 || error == ENOENT) {
            return L("signature.json est absent", "signature.json is missing");
        }
        return L("lecture de signature.json impossible (", "could not read signature.json (") +
               systemErrorText(error) + ")";
    case Kind::signatureTooLarge:
        return L("signature.json dépasse 4\u00A0Mio", "signature.json is larger than 4 MiB");
    case Kind::signatureMalformed:
        return L("signature.json est mal formé", "signature.json is malformed");
    case Kind::signatureMismatch:
        return L("la signature ne correspond pas à sa liste de fichiers",
                 "the signature does not match its file list");
    case Kind::notRegularFile:
        return L("ce n'est pas un fichier ordinaire : ", "not a regular file: ") + shown;
    case Kind::unusableFileName:
        return L("nom de fichier inutilisable : ", "unusable file name: ") + shown;
    case Kind::unlistedFile:
        return L("fichier absent de la signature : ", "file not in the signature: ") + shown;
    case Kind::missingFile:
        return L("fichier manquant : ", "missing file: ") + shown;
    case Kind::modifiedFile:
        return L("fichier modifié : ", "modified file: ") + shown;
    case Kind::unlistable:
        return L("liste des fichiers de l'application impossible (",
                 "could not list the application's files (") +
               systemErrorText(error) + ")";
    }
    return {};
}

} // namespace quarry
