#include "app/views/sheets/shortcut_groups.h"

#include "app/views/host_operation.h"
#include "app/views/key_text.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

// Named as the menus name the same keys.
std::string keys(const QKeySequence& shortcut) {
    return keyText(shortcut).toStdString();
}

// The Device menu's key of the operation.
std::string keys(HostOperation operation) {
    return keys(hostOperation(operation).shortcut());
}

// `text` with no-break spaces: a key's name is never cut at the end of a line.
std::string unbroken(const std::string& text) {
    std::string joined;
    for (const char c : text) {
        if (c == ' ') {
            joined += "\u00A0";
        } else {
            joined += c;
        }
    }
    return joined;
}

} // namespace

std::vector<ShortcutGroup> shortcutGroups() {
    const std::string shift = L("Maj", "Shift");
    const std::string ctrlShift = "Ctrl+" + shift + "+";
    return {
        {"Scan",
         {
             {"Ctrl+R", L("Scanner le réseau", "Scan network")},
             {keys(Qt::Key_Return) + L(" (plage)", " (range)"),
              L("Lancer le scan depuis le champ de plage", "Start scan from the range field")},
             {"Ctrl+.", L("Arrêter le scan", "Stop scan")},
             {"Ctrl+1 / 2 / 3", L("Profil Rapide / Standard / Approfondi (menu Affichage)",
                                  "Fast / Standard / Deep profile (View menu)")},
             {"Ctrl+I", L("Importer une liste de cibles", "Import target list")},
             {"Ctrl+O", L("Ouvrir un scan enregistré", "Open saved scan")},
             {"Ctrl+S", L("Enregistrer le scan", "Save scan")},
             {ctrlShift + "O", L("Comparer à un scan enregistré", "Compare with saved scan")},
             {"Ctrl+E",
              L("Exporter (CSV, JSON, IP:port, texte)", "Export (CSV, JSON, IP:port, text)")},
         }},
        {L("Appareils", "Devices"),
         {
             {"↑ / ↓", L("Parcourir la liste", "Navigate list")},
             {L("Maj-clic, Ctrl-clic", "Shift-click, Ctrl-click"),
              L("Sélection multiple", "Multi-select")},
             {L("Double-clic", "Double-click"),
              L("Ouvrir la fiche de l'appareil", "Open device inspector")},
             {keys(Qt::Key_Return), L("Nommer l'appareil sélectionné", "Label selected device")},
             {"Ctrl+C", L("Copier la ou les adresses IP", "Copy IP address(es)")},
             {"Ctrl+A", L("Tout sélectionner", "Select all")},
             {keys(HostOperation::refresh), L("Actualiser la sélection", "Refresh selection")},
             {keys(HostOperation::scanPorts),
              L("Analyser les ports de la sélection", "Scan ports on selection")},
             {keys(HostOperation::wakeOnLAN), "Wake-on-LAN"},
             // Delete in the list does what the menu's key does. The short key comes first:
             // where the two wrap, the slash stays with it and the long one keeps its line.
             {keys(Qt::Key_Delete) + "\u00A0/ " + unbroken(keys(HostOperation::remove)),
              L("Retirer de la liste", "Remove from list")},
             {L("Clic droit", "Right-click"),
              L("Se connecter : HTTP, SSH, SMB, VNC, RDP…", "Connect: HTTP, SSH, SMB, VNC, RDP…")},
         }},
        {L("Fenêtre", "Window"),
         {
             {"Ctrl+F", L("Rechercher (adresse, nom, fabricant, MAC, service)",
                          "Search (IP, name, vendor, MAC, service)")},
             {keys(Qt::Key_Escape), L("Effacer la recherche", "Clear search")},
             {"Ctrl+Alt+S", L("Barre latérale : réseaux, favoris, Bonjour, filtres",
                              "Sidebar: networks, favorites, Bonjour, filters")},
             {"Ctrl+Alt+I", L("Fiche de l'appareil", "Device inspector")},
             {ctrlShift + "D",
              L("Afficher les adresses sans réponse", "Show non-responding addresses")},
             {L("Clic en-tête", "Header click"), L("Trier par cette colonne", "Sort by column")},
             {"Ctrl+,", L("Préférences", "Preferences")},
             {"Ctrl+? / Ctrl+/", L("Aide / cette liste", "Help / this list")},
         }},
    };
}

} // namespace quarry
