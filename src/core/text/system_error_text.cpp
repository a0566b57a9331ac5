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
    case ENOBUFS:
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
    case EOVERFLOW:
        return L("fichier trop grand", "file too large");
    case EINVAL:
    case EFAULT:
    case ERANGE:
        return L("argument invalide", "invalid argument");
    case ENOSYS:
    case EOPNOTSUPP:
    case ENOTTY:
        return L("opération non prise en charge", "operation not supported");
    case EINTR:
        return L("opération interrompue", "operation interrupted");
    case ECANCELED:
        return L("opération annulée", "operation canceled");
    case EBADF:
        return L("descripteur de fichier invalide", "bad file descriptor");
    case EMLINK:
        return L("trop de liens", "too many links");
    case ENOLCK:
        return L("aucun verrou disponible", "no locks available");
    case EDEADLK:
        return L("interblocage évité", "resource deadlock avoided");
    case EILSEQ:
        return L("caractères non valides dans le nom", "invalid characters in the name");
    case ESTALE:
        return L("référence de fichier périmée", "stale file handle");
    case EUCLEAN:
    case EBADMSG:
        return L("système de fichiers endommagé", "file system damaged");
    case ENOMEDIUM:
    case EMEDIUMTYPE:
        return L("aucun support utilisable dans le lecteur", "no usable medium in the drive");
    case EPROTO:
    case ECOMM:
    case ENOLINK:
    case EREMOTEIO:
        return L("erreur de communication avec le périphérique ou le serveur",
                 "communication error with the device or server");
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETRESET:
    case ESHUTDOWN:
        return L("connexion perdue", "connection lost");
    case ENOTSOCK:
    case EPROTOTYPE:
    case EDESTADDRREQ:
    case EISCONN:
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
    case ESOCKTNOSUPPORT:
        return L("type de socket inadapté", "wrong type of socket");
    case ENOKEY:
    case EKEYEXPIRED:
    case EKEYREVOKED:
    case EKEYREJECTED:
        return L("clé de chiffrement indisponible", "encryption key unavailable");
    case ENOEXEC:
        return L("format d'exécutable inconnu", "exec format error");
    case E2BIG:
        return L("liste d'arguments trop longue", "argument list too long");
    case ECONNREFUSED:
        return L("connexion refusée", "connection refused");
    case ENETUNREACH:
    case ENETDOWN:
        return L("réseau inaccessible", "network unreachable");
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return L("hôte inaccessible", "host unreachable");
    case ETIMEDOUT:
        return L("délai dépassé", "timed out");
    default: {
        // Never the C library's text: it is English whatever the user's language. The code is
        // only for a report; the words come first.
        const std::string code = std::to_string(errnum);
        return L("erreur système inattendue (code " + code + ")",
                 "unexpected system error (code " + code + ")");
    }
    }
}

} // namespace quarry
