#include "core/text/system_error_text.h"

#include <gtest/gtest.h>

#include "support/language_guard.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace quarry {
namespace {

// What opening, writing, flushing, renaming and closing a file (on a local disk, a USB stick,
// a FUSE or network mount), a pipe or a socket may answer.
constexpr int kWriteErrors[] = {
    EACCES,    EPERM,        ENOENT,       ENOTDIR,   EISDIR,    EEXIST,       ENOTEMPTY,
    ELOOP,     ENAMETOOLONG, EILSEQ,       EROFS,     ENOSPC,    EDQUOT,       EFBIG,
    EOVERFLOW, EMLINK,       EXDEV,        EIO,       EUCLEAN,   EBADMSG,      ENOMEDIUM,
    ENODEV,    ENXIO,        EBUSY,        ETXTBSY,   EAGAIN,    EINTR,        EINVAL,
    ENOSYS,    EOPNOTSUPP,   ENOTTY,       ENOLCK,    ESTALE,    EPROTO,       EREMOTEIO,
    ENOTCONN,  ECONNRESET,   ECONNREFUSED, ETIMEDOUT, EHOSTDOWN, EHOSTUNREACH, ENETUNREACH,
    EPIPE,     EPROTOTYPE,   ENOTSOCK,     EBADF,     EMFILE,    ENFILE,       ENOMEM,
    ENOBUFS,   ENOKEY,       ECANCELED,
};

bool hasDigit(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Every error a write can meet is told in words in either language, never as a bare number.
TEST(SystemErrorText, EveryWriteErrorIsWordedInBothLanguages) {
    for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
        LanguageGuard guard(language);
        for (const int error : kWriteErrors) {
            const std::string text = systemErrorText(error);
            EXPECT_FALSE(text.empty()) << error;
            EXPECT_FALSE(hasDigit(text)) << error << ": " << text;
        }
    }
    struct Case {
        int error;
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {ENOSYS, "operation not supported", "opération non prise en charge"},
        {EOPNOTSUPP, "operation not supported", "opération non prise en charge"},
        {ENOTCONN, "connection lost", "connexion perdue"},
        {ENOMEDIUM, "no usable medium in the drive", "aucun support utilisable dans le lecteur"},
        // Outside every family: said to be unexpected, with its code for a report.
        {4000, "unexpected system error (code 4000)", "erreur système inattendue (code 4000)"},
    };
    for (const auto& c : cases) {
        {
            LanguageGuard guard(AppLanguage::en);
            EXPECT_EQ(systemErrorText(c.error), c.english);
        }
        LanguageGuard guard(AppLanguage::fr);
        EXPECT_EQ(systemErrorText(c.error), c.french);
    }
}

} // namespace
} // namespace quarry
