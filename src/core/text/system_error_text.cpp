#include "core/text/system_error_text.h"

#include <cerrno>

#include "core/text/localized_text.h"

namespace quarry {

std::string systemErrorText(int errnum) {
    switch (errnum) {
    case ENOENT:
        return L("fichier ou dossier introuvable", "no such file or directory");
    case EACCES:
    case EPERM:
        return L("permission refusée", "permission denied");
    case ENOSPC:
        return L("plus de place sur le disque", "no space left on device");
    case EDQUOT:
        return L("quota de disque dépassé", "disk quota exceeded");
    case EISDIR:
        return L("c'est un dossier", "is a directory");
    case ENOTDIR:
        return L("un élément du chemin n'est pas un dossier", "not a directory");
    case EROFS:
        return L("système de fichiers en lecture seule", "read-only file system");
    case EPIPE:
        return L("le lecteur a fermé le tube", "the reader closed the pipe");
    case EIO:
        return L("erreur d'entrée-sortie", "input/output error");
    case ELOOP:
        return L("trop de niveaux de liens symboliques", "too many levels of symbolic links");
    case ENAMETOOLONG:
        return L("nom de fichier trop long", "file name too long");
    case EMFILE:
    case ENFILE:
        return L("trop de fichiers ouverts", "too many open files");
    case ENOMEM:
        return L("mémoire insuffisante", "not enough memory");
    case ENXIO:
        return L("périphérique ou adresse introuvable", "no such device or address");
    case ENODEV:
        return L("périphérique introuvable", "no such device");
    case EBUSY:
    case ETXTBSY:
        return L("ressource occupée", "resource busy");
    case EAGAIN:
        return L("ressource momentanément indisponible", "resource temporarily unavailable");
    case EEXIST:
        return L("le fichier existe déjà", "file already exists");
    case ENOTEMPTY:
        return L("le dossier n'est pas vide", "folder not empty");
    case EXDEV:
        return L("lien entre systèmes de fichiers impossible", "cross-device link");
    case EFBIG:
        return L("fichier trop grand", "file too large");
    case EINVAL:
        return L("argument invalide", "invalid argument");
    case ECONNREFUSED:
        return L("connexion refusée", "connection refused");
    case ENETUNREACH:
        return L("réseau inaccessible", "network unreachable");
    case EHOSTUNREACH:
        return L("hôte inaccessible", "host unreachable");
    case ETIMEDOUT:
        return L("délai dépassé", "timed out");
    default: {
        // Never the C library's text: it is English whatever the user's language.
        const std::string code = std::to_string(errnum);
        return L("erreur système " + code, "system error " + code);
    }
    }
}

} // namespace quarry
