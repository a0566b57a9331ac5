#include "app/updater/updater_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/english_words.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

// Each reason an archive or its application is refused for is told in French through and
// through, with the file, number or system reason it concerns.
TEST(UpdaterErrorTest, EveryDetailIsInFrenchWithWhatItConcerns) {
    using Extraction = ExtractionFailure;
    using Signature = SignatureFailure;
    using SignatureKind = SignatureFailure::Kind;
    using Defect = BundleDefect::Kind;
    using Transfer = UpdaterError::Transfer;
    using Step = UpdaterError::InstallStep;
    struct Case {
        UpdaterError error;
        std::vector<std::string> shown; // in the French text
    };
    const Case cases[] = {
        {UpdaterError::extractionFailed(Extraction::notAnArchive()), {"ZIP"}},
        {UpdaterError::extractionFailed(Extraction::unreadableArchive(EACCES)),
         {"permission refusée"}},
        {UpdaterError::extractionFailed(Extraction::tooManyEntries(20000)), {"20\u00A0000"}},
        {UpdaterError::extractionFailed(Extraction::tooLarge(1u << 30)),
         {"1\u00A0073\u00A0741\u00A0824 octets"}},
        {UpdaterError::extractionFailed(Extraction::unsafePath("../x")), {"../x"}},
        {UpdaterError::extractionFailed(Extraction::unsupportedEntry("Q.app/fifo")),
         {"Q.app/fifo"}},
        {UpdaterError::extractionFailed(Extraction::linkLeavesFolder("Q.app/l")), {"Q.app/l"}},
        {UpdaterError::extractionFailed(Extraction::writeThroughLink("Q.app/l/f")), {"Q.app/l/f"}},
        {UpdaterError::extractionFailed(Extraction::unwritable("Q.app/bin/quarrymap", ENOSPC)),
         {"Q.app/bin/quarrymap", "plus de place sur le disque"}},
        {UpdaterError::extractionFailed(Extraction::unwritable("Q.app/big", EFBIG)),
         {"Q.app/big", "fichier trop grand"}},
        {UpdaterError::extractionFailed(Extraction::unwritable("", EIO)),
         {"erreur d'entrée-sortie"}},
        {UpdaterError::extractionFailed(Extraction::unwritable("Q.app/x", 0)), {"Q.app/x"}},
        {UpdaterError::invalidCodeSignature(Signature::signatureUnreadable(ENOENT)),
         {"signature.json"}},
        {UpdaterError::invalidCodeSignature(Signature::signatureUnreadable(EACCES)),
         {"signature.json", "permission refusée"}},
        {UpdaterError::invalidCodeSignature(Signature::withKind(SignatureKind::signatureTooLarge)),
         {"signature.json", "4\u00A0Mio"}},
        {UpdaterError::invalidCodeSignature(Signature::withKind(SignatureKind::signatureMalformed)),
         {"signature.json"}},
        {UpdaterError::invalidCodeSignature(Signature::withKind(SignatureKind::signatureMismatch)),
         {"signature"}},
        {UpdaterError::invalidCodeSignature(
             Signature::aboutFile(SignatureKind::notRegularFile, "share/l")),
         {"share/l"}},
        {UpdaterError::invalidCodeSignature(
             Signature::aboutFile(SignatureKind::unusableFileName, "a\tb")),
         {"a␉b"}},
        {UpdaterError::invalidCodeSignature(
             Signature::aboutFile(SignatureKind::unlistedFile, "extra.txt")),
         {"extra.txt"}},
        {UpdaterError::invalidCodeSignature(
             Signature::aboutFile(SignatureKind::missingFile, "bin/quarrymap")),
         {"bin/quarrymap"}},
        {UpdaterError::invalidCodeSignature(
             Signature::aboutFile(SignatureKind::modifiedFile, "bundle.json")),
         {"bundle.json"}},
        {UpdaterError::invalidCodeSignature(Signature::unlistable(EACCES)), {"permission refusée"}},
        {UpdaterError::unusableBundle({Defect::missing, "Q.app"}), {"Q.app"}},
        {UpdaterError::unusableBundle({Defect::symbolicLink, "Q.app"}), {"Q.app"}},
        {UpdaterError::unusableBundle({Defect::notFolder, "Q.app"}), {"Q.app"}},
        {UpdaterError::unusableBundle({Defect::missing, "bin/quarrymap"}), {"bin/quarrymap"}},
        {UpdaterError::unusableBundle({Defect::notExecutable, "bin/quarrymap"}), {"bin/quarrymap"}},
        {UpdaterError::unusableBundle({Defect::symbolicLink, "bin/quarrymap"}),
         {"bin/quarrymap", "lien symbolique"}},
        {UpdaterError::unusableBundle({Defect::notFile, "bin/quarrymap"}),
         {"bin/quarrymap", "fichier ordinaire"}},
        {UpdaterError::extractionFailed(Extraction::incomplete()), {"incomplet"}},
        {UpdaterError::extractionFailed(Extraction::namesFolder("./")), {"(./)"}},
        {UpdaterError::extractionFailed(Extraction::nameNotUtf8("Q.app/a\xFF")), {"Q.app/a\\xFF"}},
        {UpdaterError::extractionFailed(Extraction::nameNotUtf8("")), {"UTF-8"}},
        {UpdaterError::extractionFailed(Extraction::pathTooLong("Q.app/deep")), {"Q.app/deep"}},
        {UpdaterError::extractionFailed(Extraction::duplicateEntry("Q.app/f")), {"Q.app/f"}},
        {UpdaterError::extractionFailed(Extraction::damaged("Q.app/f")), {"endommagée", "Q.app/f"}},
        {UpdaterError::sizeMismatch(1000, 1234),
         {"1\u00A0234 octets", "les 1\u00A0000 octets annoncés"}},
        {UpdaterError::extractionFailed(Extraction::damaged("")), {"l'archive est endommagée."}},
        {UpdaterError::foreignBundle("net.tallowfen.quarrymap", "a\nb"), {"a␊b"}},
        {UpdaterError::transferFailed(Transfer::cutShort), {"interrompu"}},
        {UpdaterError::transferFailed(Transfer::timedOut), {"à temps"}},
        {UpdaterError::transferFailed(Transfer::hostNotFound), {"introuvable"}},
        {UpdaterError::transferFailed(Transfer::couldNotConnect, ECONNREFUSED), {"refusé"}},
        {UpdaterError::transferFailed(Transfer::couldNotConnect, EHOSTUNREACH),
         {"hôte inaccessible"}},
        {UpdaterError::transferFailed(Transfer::certificate), {"certificat"}},
        {UpdaterError::transferFailed(Transfer::secureConnection), {"sécurisée"}},
        {UpdaterError::transferFailedWithCode(Transfer::connectionLost, 56),
         {"rompue", "(erreur 56)"}},
        {UpdaterError::transferFailedWithCode(Transfer::unreadableAnswer, 61),
         {"illisible", "(erreur 61)"}},
        {UpdaterError::transferFailedWithCode(Transfer::tooManyRedirects, 47),
         {"trop de fois", "(erreur 47)"}},
        {UpdaterError::transferFailedWithCode(Transfer::answerNotKept, 23),
         {"conservée", "(erreur 23)"}},
        {UpdaterError::installStepFailed(Step::lockBundleFolder, EACCES),
         {"Verrouillage", "permission refusée"}},
        {UpdaterError::installStepFailed(Step::makeTemporaryFolder, ENOSPC),
         {"dossier temporaire", "plus de place sur le disque"}},
        {UpdaterError::installStepFailed(Step::saveArchive, ENOSPC),
         {"archive téléchargée", "plus de place sur le disque"}},
        {UpdaterError::installStepFailed(Step::makeExtractionFolder, EROFS),
         {"dossier de décompression", "lecture seule"}},
    };
    const LanguageGuard french(AppLanguage::fr);
    for (const auto& c : cases) {
        const std::string text = c.error.description();
        SCOPED_TRACE(text);
        EXPECT_EQ(test::englishWordsIn(text), std::vector<std::string>{});
        for (const auto& shown : c.shown) {
            EXPECT_NE(text.find(shown), std::string::npos) << shown;
        }
    }
}

// Sizes announced and received, each with its noun in the number each language gives it.
TEST(UpdaterErrorTest, SizesAreToldWithTheNumberOfTheirNoun) {
    using Size = UpdaterError::AnnouncedSize;
    struct Case {
        UpdaterError error;
        std::string english;
        std::string french;
    };
    const Case cases[] = {
        {UpdaterError::sizeMismatch(1000, 1234),
         "The downloaded archive is 1,234 bytes long, not the 1,000 bytes announced.",
         "L'archive téléchargée fait 1\u00A0234 octets et non les 1\u00A0000 octets annoncés."},
        {UpdaterError::sizeMismatch(1, 5),
         "The downloaded archive is 5 bytes long, not the 1 byte announced.",
         "L'archive téléchargée fait 5 octets et non le 1 octet annoncé."},
        {UpdaterError::sizeMismatch(1234, 0),
         "The download is incomplete: 0 bytes received of the 1,234 announced.",
         "Le téléchargement est incomplet : 0 octet reçu sur un total annoncé de 1\u00A0234 "
         "octets."},
        {UpdaterError::sizeMismatch(1234, 1),
         "The download is incomplete: 1 byte received of the 1,234 announced.",
         "Le téléchargement est incomplet : 1 octet reçu sur un total annoncé de 1\u00A0234 "
         "octets."},
        {UpdaterError::sizeMismatch(1234, 1000),
         "The download is incomplete: 1,000 bytes received of the 1,234 announced.",
         "Le téléchargement est incomplet : 1\u00A0000 octets reçus sur un total annoncé de "
         "1\u00A0234 octets."},
        {UpdaterError::unusableAnnouncedSize(Size::empty),
         "The release announces an empty archive (0 bytes).",
         "La version annonce une archive vide (0 octet)."},
        {UpdaterError::unusableAnnouncedSize(Size::notWholeNumber),
         "The release announces a size for its archive that is not a whole number of bytes.",
         "La version annonce pour son archive une taille qui n'est pas un nombre entier "
         "d'octets."},
        {UpdaterError::unusableAnnouncedSize(Size::overLimit, 600000000, 512u << 20),
         "The release announces an archive of 600,000,000 bytes, more than the 512\u00A0MiB an "
         "update may download.",
         "La version annonce une archive de 600\u00A0000\u00A0000 octets, plus que les "
         "512\u00A0Mio qu'une mise à jour peut télécharger."},
    };
    for (const auto& c : cases) {
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            const LanguageGuard guard(language);
            EXPECT_EQ(c.error.description(), language == AppLanguage::en ? c.english : c.french);
        }
    }
}

} // namespace
} // namespace quarry
