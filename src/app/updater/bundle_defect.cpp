#include "app/updater/bundle_defect.h"

#include "core/text/localized_text.h"
#include "core/text/visible_text.h"

namespace quarry {

std::string BundleDefect::description() const {
    // A bundle's folder is named by the archive.
    const std::string shown = text::visibleText(name);
    switch (kind) {
    case Kind::missing:
        return L(shown + " est introuvable", shown + " is missing");
    case Kind::symbolicLink:
        return L(shown + " est un lien symbolique", shown + " is a symbolic link");
    case Kind::notFolder:
        return L(shown + " n'est pas un dossier", shown + " is not a folder");
    case Kind::notFile:
        return L(shown + " n'est pas un fichier ordinaire", shown + " is not a regular file");
    case Kind::notExecutable:
        return L(shown + " n'est pas exécutable", shown + " is not executable");
    }
    return {};
}

} // namespace quarry
