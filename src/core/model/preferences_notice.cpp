#include "core/model/preferences_notice.h"

#include "core/model/json_preferences_store.h"
#include "core/model/localization.h"
#include "core/text/byte_size_text.h"
#include "core/text/system_error_text.h"

namespace quarry {

namespace {

std::string unsavedChanges() {
    return L(
        " Vos changements restent valables jusqu'à la fermeture, mais ne sont pas enregistrés.",
        " Your changes last until you quit but are not saved.");
}

std::string defaults() {
    return L(" Les réglages sont revenus à leurs valeurs par défaut.",
             " Settings are back to their defaults.");
}

// "In place of the file … there is a …", named as the target lists name what they refuse.
std::string inPlaceOfTheFile(const std::string& path, PreferencesNotice::Occupant occupant) {
    using Occupant = PreferencesNotice::Occupant;
    switch (occupant) {
    case Occupant::folder:
        return L("À la place du fichier " + path + " se trouve un dossier.",
                 "In place of the file " + path + " there is a folder.");
    case Occupant::socket:
        return L("À la place du fichier " + path +
                     " se trouve un socket, qui ne se lit pas comme un fichier.",
                 "In place of the file " + path +
                     " there is a socket, which cannot be read as a file.");
    case Occupant::fifo:
        return L("À la place du fichier " + path +
                     " se trouve un tube nommé (FIFO), qui n'est pas lu comme un fichier.",
                 "In place of the file " + path +
                     " there is a named pipe (FIFO), which is not read as a file.");
    case Occupant::device:
        return L("À la place du fichier " + path +
                     " se trouve un périphérique, qui n'est pas lu comme un fichier.",
                 "In place of the file " + path +
                     " there is a device, which is not read as a file.");
    }
    return {};
}

} // namespace

std::string PreferencesNotice::title() const {
    switch (kind) {
    case Kind::tooLarge:
    case Kind::notAFile:
    case Kind::unreadable:
    case Kind::notAnObject:
        return L("Préférences illisibles", "Preferences could not be read");
    case Kind::setAside:
        return L("Préférences remplacées", "Preferences replaced");
    case Kind::notSetAside:
    case Kind::notSaved:
    case Kind::tooLargeToSave:
        return L("Préférences non enregistrées", "Preferences not saved");
    }
    return {};
}

std::string PreferencesNotice::message() const {
    const std::string path = file.string();
    const std::string size = mebibyteText(JsonPreferencesStore::maxFileSize);
    switch (kind) {
    case Kind::tooLarge:
        return L("Le fichier " + path + " dépasse " + size +
                     " et n'a pas été lu ; il reste tel quel.",
                 "The file " + path + " is larger than " + size +
                     " and was not read; it is left as it is.") +
               defaults() + unsavedChanges();
    case Kind::notAFile:
        return inPlaceOfTheFile(path, occupant) + defaults() + unsavedChanges();
    case Kind::unreadable:
        return L("Le fichier " + path + " n'a pas pu être lu : ",
                 "The file " + path + " could not be read: ") +
               systemErrorText(error) + "." + defaults() + unsavedChanges();
    case Kind::notAnObject:
        return L("Le fichier " + path +
                     " est abîmé ou n'est pas un fichier de préférences. Il sera copié à côté de "
                     "lui "
                     "avant le prochain enregistrement.",
                 "The file " + path +
                     " is damaged or does not hold preferences. A copy of it will be kept beside "
                     "it "
                     "before the next change is saved.") +
               defaults();
    case Kind::notSetAside:
        return L("Le fichier " + path + " est abîmé et n'a pas pu être copié : ",
                 "The file " + path + " is damaged and could not be copied: ") +
               systemErrorText(error) + "." + unsavedChanges();
    case Kind::setAside:
        return L("Le fichier " + path + " était abîmé. Il est conservé sous le nom " +
                     copy.string() + ", et un nouveau fichier garde désormais vos réglages.",
                 "The file " + path + " was damaged. It is kept as " + copy.string() +
                     ", and a new file now holds your settings.");
    case Kind::notSaved:
        return L("Impossible d'enregistrer les préférences dans " + path + " : ",
                 "Could not save the preferences in " + path + ": ") +
               systemErrorText(error) + "." + unsavedChanges();
    case Kind::tooLargeToSave:
        return L("Ce changement porterait le fichier " + path + " au-delà de " + size +
                     ", une taille qui ne pourrait plus être relue. Il n'a pas été "
                     "enregistré et le fichier reste tel qu'il était.",
                 "This change would make the file " + path + " larger than " + size +
                     ", too large to be read back. It was not saved, and the "
                     "file is kept as it was.");
    }
    return {};
}

} // namespace quarry
