#pragma once

#include <string>

namespace quarry {

// Why a bundle's own signature does not verify, with the file it concerns; put into words in the
// language of the moment only when shown.
struct SignatureFailure {
    enum class Kind {
        signatureUnreadable, // error: why signature.json could not be read (ENOENT: missing)
        signatureTooLarge,
        signatureMalformed,
        signatureMismatch, // the signature is not the key's over the file list
        notRegularFile,    // path: a link or a special file in the bundle
        unusableFileName,  // path
        unlistedFile,      // path: in the bundle, not in the list
        missingFile,       // path: in the list, not in the bundle
        modifiedFile,      // path: its digest differs from the list's
        unlistable,        // error: why the bundle's files could not be listed
    };

    Kind kind = Kind::signatureMalformed;
    std::string path;
    int error = 0;

    static SignatureFailure signatureUnreadable(int error);
    static SignatureFailure withKind(Kind kind);
    static SignatureFailure aboutFile(Kind kind, std::string path);
    static SignatureFailure unlistable(int error);

    // "file not in the signature: bin/extra" in the current language, without a final stop.
    std::string description() const;

    bool operator==(const SignatureFailure&) const = default;
};

} // namespace quarry
