#include "app/updater/bundle_defect.h"

#include "core/text/localized_text.h"

namespace quarry {

std::string BundleDefect::description() const {
    switch (kind) {
    case Kind::missing:
        return L(name + " est introuvable", name + " is missing");
    case Kind::symbolicLink:
        return L(name + " est un lien symbolique", name + " is a symbolic link");
    case Kind::notFolder:
        return L(name + " n'est pas un dossier", name + " is not a folder");
    case Kind::notExecutable:
        return L(name + " n'est pas exécutable", name + " is not executable");
    }
    return {};
}

} // namespace quarry
