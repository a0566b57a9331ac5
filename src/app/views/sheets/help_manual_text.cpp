#include "app/views/sheets/help_manual_text.h"

#include "core/model/localization.h"

namespace quarry {

namespace {

using Kind = HelpBlock::Kind;

HelpBlock heading(std::string text) {
    return {Kind::heading, {}, {}, std::move(text)};
}
HelpBlock paragraph(std::string text) {
    return {Kind::paragraph, {}, {}, std::move(text)};
}
HelpBlock code(std::string line) {
    return {Kind::code, {}, {}, std::move(line)};
}
HelpBlock bullet(std::string term, std::string text) {
    return {Kind::bullet, {}, std::move(term), std::move(text)};
}
HelpBlock step(std::string number, std::string title, std::string text) {
    return {Kind::step, std::move(number), std::move(title), std::move(text)};
}

std::vector<HelpBlock> quickStart() {
    return {
        heading(L("Trois gestes", "Three Steps")),
        step("1", L("Choisissez le réseau", "Pick a network"),
             L("La barre du haut propose les réseaux de cet ordinateur (Wi-Fi, Ethernet, VPN) et "
               "vos favoris. Vous pouvez aussi saisir une adresse, un bloc CIDR (192.168.1.0/24), "
               "une plage à tiret (10.0.0.1-10.0.0.50) ou plusieurs valeurs séparées par des "
               "virgules.",
               "The top bar offers this computer's networks (Wi-Fi, Ethernet, VPN) and your "
               "favorites. You can also type an address, a CIDR block (192.168.1.0/24), a dash "
               "range (10.0.0.1-10.0.0.50) or several values separated by commas.")),
        step("2", L("Scanner", "Scan"),
             L("Ctrl+R, ou Entrée dans le champ de plage, lance le scan. Les appareils "
               "apparaissent dès qu'ils répondent, puis se complètent : nom, fabricant, services "
               "Bonjour.",
               "Ctrl+R, or Enter in the range field, starts the scan. Devices appear as they "
               "answer, then fill in with their name, vendor and Bonjour services.")),
        step("3", L("Regardez la fiche", "Inspect a device"),
             L("Un clic sélectionne un appareil, un double-clic ouvre sa fiche (Ctrl+Alt+I) : "
               "identité, services, ports, ping en direct et actions de connexion.",
               "A click selects a device, a double-click opens the inspector (Ctrl+Alt+I): "
               "identity, services, ports, live ping and connection actions.")),
        paragraph(L("Linux ne demande aucune autorisation pour le réseau local. Si le système ou "
                    "un pare-feu refuse les envois, seuls cet ordinateur et la passerelle "
                    "apparaissent, et un avertissement le signale.",
                    "Linux asks for no local network permission. If the system or a firewall "
                    "refuses the packets, only this computer and the gateway appear, and a "
                    "warning says so.")),
    };
}

std::vector<HelpBlock> profiles() {
    return {
        heading(L("Trois profils", "Three Profiles")),
        bullet(L("Rapide", "Fast"),
               L("un ping ICMP par adresse, puis la table ARP du noyau ; le profil le plus "
                 "rapide, un /24 en une à deux secondes.",
                 "one ICMP ping per address, then the kernel's ARP table; the fastest profile, a "
                 "/24 in one to two seconds.")),
        bullet("Standard",
               L("le profil rapide, plus NetBIOS (nom Windows et groupe de travail) et un repli "
                 "TCP pour les hôtes routés qui bloquent le ping ; le profil recommandé.",
                 "the fast profile, plus NetBIOS (Windows name and workgroup) and a TCP fallback "
                 "for routed hosts that block ping; the recommended profile.")),
        bullet(L("Approfondi", "Deep"),
               L("le profil standard, puis l'analyse des ports courants et la lecture des titres "
                 "HTTP et des bannières SSH de chaque appareil trouvé.",
                 "the standard profile, then a scan of the common ports and the reading of HTTP "
                 "titles and SSH banners on every device found.")),
        heading(L("Comment ça marche", "How It Works")),
        paragraph(L("Quarrymap ouvre un seul socket ICMP, sans privilèges, et envoie une requête "
                    "d'écho par adresse, à 1,5 ms d'intervalle pour laisser le noyau résoudre "
                    "l'ARP (les grandes plages vont plus vite). Les réponses donnent la latence "
                    "et le TTL, indice du système d'exploitation. Vient ensuite la table ARP, qui "
                    "liste chaque voisin, même celui qui ignore le ping. Les adresses hors des "
                    "réseaux directement connectés passent par un repli TCP sur quelques ports.",
                    "Quarrymap opens a single ICMP socket, without privileges, and sends one "
                    "echo request per address, 1.5 ms apart so that the kernel can resolve ARP "
                    "(larger ranges go faster). Replies give the latency and the TTL, a hint of "
                    "the operating system. The ARP table comes next: it lists every neighbour, "
                    "even one that ignores ping. Addresses outside the directly attached "
                    "networks go through a TCP fallback on a few ports.")),
        paragraph(L("La pastille d'état : vert, répond au ping ; bleu, vu par l'ARP seulement ; "
                    "cyan, un port TCP ouvert sans réponse au ping ; gris, aucune réponse.",
                    "The status dot: green, answers ping; blue, seen through ARP only; cyan, an "
                    "open TCP port without a ping answer; grey, no answer.")),
        paragraph(L("Bonjour est écouté en permanence (AirPlay, HomeKit, SMB, SSH, IPP, "
                    "Chromecast, OSC, NDI…), et les enregistrements TXT donnent souvent le modèle "
                    "matériel exact (MacBookPro18,1, AppleTV14,1).",
                    "Bonjour is listened to all the time (AirPlay, HomeKit, SMB, SSH, IPP, "
                    "Chromecast, OSC, NDI…), and TXT records often give the exact hardware model "
                    "(MacBookPro18,1, AppleTV14,1).")),
    };
}

std::vector<HelpBlock> device() {
    return {
        heading(L("Ce que montre la fiche", "What the Inspector Shows")),
        bullet(L("Identité", "Identity"),
               L("nom DNS, NetBIOS, nom Bonjour, modèle, adresse MAC et fabricant d'après le "
                 "registre IEEE fourni avec l'application, latence, TTL.",
                 "DNS name, NetBIOS, Bonjour name, model, MAC address and vendor from the IEEE "
                 "registry shipped with the application, latency, TTL.")),
        bullet(L("Cet ordinateur, Passerelle", "This Computer, Gateway"),
               L("deux badges certains : l'adresse de cet ordinateur (avec son modèle) et la "
                 "passerelle par défaut du réseau.",
                 "two certain badges: this computer's address (with its model) and the "
                 "network's default gateway.")),
        bullet(L("Type estimé", "Estimated Type"),
               L("les catégories (routeur ou box, switch ou point d'accès, Mac, PC Windows, Linux "
                 "ou Raspberry, téléphone ou tablette, montre, TV ou boîtier multimédia, enceinte, "
                 "caméra, console, imprimante, NAS, serveur, objet connecté) ; chaque indice "
                 "(nom, fabricant, modèle Bonjour, ports, TTL, services) a un poids ; la "
                 "catégorie en tête doit valoir le double de la suivante, sinon aucun type n'est "
                 "donné ; la mention «\u00A0Probable\u00A0» signale un seul indice faible "
                 "et atténue "
                 "l'icône ; les indices sont listés sous l'identité.",
                 "the categories (router or box, switch or access point, Mac, Windows PC, Linux "
                 "or Raspberry, phone or tablet, watch, TV or media box, speaker, camera, "
                 "console, printer, NAS, server, connected object); each clue (name, vendor, "
                 "Bonjour model, ports, TTL, services) carries a weight; the leading category "
                 "must be worth twice the next one, otherwise no type is named; the mark "
                 "“Likely” flags a single weak clue and dims the icon; the clues are listed "
                 "under the identity.")),
        bullet(L("Services Bonjour", "Bonjour Services"),
               L("chaque instance de service que publie l'appareil, avec son nom ; une puce "
                 "ouvre la connexion (SSH ou SFTP dans le terminal, partage d'écran, SMB ou AFP "
                 "dans le gestionnaire de fichiers, HTTP/HTTPS et OSCQuery dans le navigateur "
                 "sur le port annoncé).",
                 "every service instance the device publishes, with its name; a chip opens the "
                 "connection (SSH or SFTP in the terminal, screen sharing, SMB or AFP in the "
                 "file manager, HTTP/HTTPS and OSCQuery in the browser on the advertised "
                 "port).")),
        bullet(L("Ports ouverts", "Open Ports"),
               L("les ports du dernier scan avec leur service usuel ; les puces des ports connus "
                 "(22, 80, 443, 445, 548, 5900, 3389, 8080, 5000…) s'ouvrent de la même façon ; "
                 "le bouton «\u00A0Analyser…\u00A0» lance une analyse de ports ciblée.",
                 "the ports of the last scan with their usual service; the chips of known ports "
                 "(22, 80, 443, 445, 548, 5900, 3389, 8080, 5000…) open the same way; the "
                 "“Scan…” button runs a targeted port scan.")),
        bullet(L("Ping en direct", "Live Ping"),
               L("une requête par seconde tant que la fiche est ouverte, avec une courbe, la "
                 "moyenne, le minimum, le maximum et les pertes.",
                 "one request per second while the inspector is open, with a curve, average, "
                 "minimum, maximum and loss.")),
        bullet("Actions",
               L("HTTP, HTTPS, SSH, partage d'écran, SMB, AFP, Bureau à distance, Telnet, ping "
                 "dans le terminal, Wake-on-LAN ; les actions dessinées en couleur d'accent "
                 "correspondent à un port ou à un service vu.",
                 "HTTP, HTTPS, SSH, screen sharing, SMB, AFP, Remote Desktop, Telnet, ping in "
                 "the terminal, Wake-on-LAN; the actions drawn in the accent colour match a port "
                 "or a service that was seen.")),
    };
}

std::vector<HelpBlock> memory() {
    return {
        heading(L("Nommer", "Labeling")),
        paragraph(L("Le champ de nom de la fiche (ou Entrée sur une ligne sélectionnée) lie un "
                    "nom à l'adresse MAC : il suit l'appareil quand son adresse change. Un #tag "
                    "dans le nom devient un mot-clé de recherche, et le filtre des appareils "
                    "nommés ne garde que les appareils nommés.",
                    "The inspector's name field (or Enter on a selected row) binds a label to "
                    "the MAC address, so it follows the device when its address changes. A #tag "
                    "in the label is a search keyword, and the named-devices filter keeps only "
                    "labelled devices.")),
        heading(L("Favoris", "Favorites")),
        paragraph(L("☆ garde la plage courante. Un clic droit dans la barre latérale renomme un "
                    "favori ; les favoris sont aussi listés dans le menu des réseaux de la barre "
                    "du haut.",
                    "☆ keeps the current range. A right click in the sidebar renames a favorite; "
                    "favorites are also listed in the top bar's network menu.")),
        heading(L("Scans enregistrés et comparaison", "Saved Scans & Comparison")),
        paragraph(L("Ctrl+S enregistre le scan (.quarrydoc, du JSON lisible) ; Ctrl+O le rouvre "
                    "sans toucher au réseau ; Ctrl+Maj+O compare le scan courant à un scan "
                    "enregistré : + nouveau, ~ modifié (nom, MAC, fabricant, ports, service), "
                    "− disparu, avec le détail dans la barre d'état. Les anciens fichiers "
                    ".hostsweep.json s'ouvrent aussi.",
                    "Ctrl+S saves the scan (.quarrydoc, readable JSON); Ctrl+O reopens it "
                    "without touching the network; Ctrl+Shift+O compares the current scan with "
                    "a saved one: + new, ~ changed (name, MAC, vendor, ports, service), − gone, "
                    "with the detail in the status bar. Legacy .hostsweep.json files open "
                    "too.")),
        heading(L("Rescan automatique", "Auto-rescan")),
        paragraph(L("Depuis le menu des outils ou les préférences : un nouveau scan 30 s à "
                    "15 min après la fin du précédent, pour surveiller un réseau de scène ou de "
                    "studio.",
                    "From the tools menu or the preferences: a new scan 30 s to 15 min after "
                    "the end of the previous one, to watch a stage or studio network.")),
    };
}

std::vector<HelpBlock> tools() {
    return {
        heading(L("Analyse de ports", "Port Scanning")),
        paragraph(L("Ctrl+P sur la sélection ; les préréglages Courants, Web et 1–1024, ou votre "
                    "propre liste (22, 80, 8000-8100) ; des connexions TCP ordinaires, six "
                    "appareils à la fois ; en option, la lecture des titres HTTP et des "
                    "bannières SSH.",
                    "Ctrl+P on the selection; the presets Common, Web and 1–1024, or your own "
                    "list (22, 80, 8000-8100); ordinary TCP connections, six devices at a time; "
                    "optionally, the reading of HTTP titles and SSH banners.")),
        heading("Export"),
        paragraph(L("Ctrl+E ; CSV, JSON, une liste ip:port (pour Nmap ou un pare-feu) ou un "
                    "rapport texte ; les lignes affichées ou tous les appareils, vers un fichier "
                    "ou le presse-papiers.",
                    "Ctrl+E; CSV, JSON, an ip:port list (for Nmap or a firewall) or a text "
                    "report; the visible rows or all devices, to a file or the clipboard.")),
        heading(L("Calculateur de sous-réseau", "Subnet Calculator")),
        paragraph(L("Dans le menu des outils, un bloc CIDR donne le réseau, la diffusion, la "
                    "plage d'hôtes, le masque et le masque inverse, et peut devenir la plage à "
                    "scanner.",
                    "In the tools menu, a CIDR block gives the network, broadcast, host range, "
                    "netmask and wildcard, and can become the range to scan.")),
        heading(L("Ligne de commande", "Command Line")),
        code("quarrymap --scan 192.168.1.0/24 --profile standard --format json"),
        code("quarrymap --scan --input cibles.txt --ports 22,80,443 --format csv --output "
             "scan.csv"),
        paragraph(L("La commande est l'exécutable quarrymap : bin/quarrymap dans le dossier "
                    "Quarrymap.app, ou quarrymap après une installation dans le système. Autres "
                    "options : --self-test, --snapshot avec un nom de fichier PNG, --lang fr ou "
                    "en, et --version.",
                    "The command is the quarrymap executable: bin/quarrymap in the Quarrymap.app "
                    "folder, or quarrymap after a system-wide installation. Other options: "
                    "--self-test, --snapshot with a PNG file name, --lang fr or en, and "
                    "--version.")),
    };
}

std::vector<HelpBlock> limits() {
    return {
        heading(L("Accès au réseau local", "Local Network Access")),
        paragraph(L("Linux ne demande pas d'autorisation pour le réseau local. Quand le système "
                    "ou un pare-feu refuse les paquets vers les voisins "
                    "(«\u00A0No route to host\u00A0», «\u00A0Operation not permitted\u00A0»), "
                    "le scan ne voit que cet ordinateur et la "
                    "passerelle, et l'avertissement le signale : autorisez alors le trafic de "
                    "Quarrymap dans les règles du pare-feu (nftables, ufw). Le ping sans "
                    "privilèges dépend du réglage net.ipv4.ping_group_range ; s'il exclut votre "
                    "groupe, la découverte se rabat sur la table ARP et des sondes TCP.",
                    "Linux asks for no local network permission. When the system or a firewall "
                    "refuses the packets to the neighbours (“No route to host”, “Operation not "
                    "permitted”), the scan sees only this computer and the gateway, and the "
                    "warning says so: allow Quarrymap's traffic in the firewall rules "
                    "(nftables, ufw). Ping without privileges depends on the "
                    "net.ipv4.ping_group_range setting; when it excludes your group, discovery "
                    "falls back to the ARP table and TCP probes.")),
        heading(L("Ce que les résultats veulent dire", "What Results Mean")),
        bullet(L("Sans réponse", "No response"),
               L("l'absence de réponse ne prouve rien (un appareil peut bloquer le ping et ne "
                 "rien publier), mais sur le réseau local, une entrée ARP manquante indique "
                 "fortement que l'adresse est libre.",
                 "no answer does not prove absence (a device may block ping and publish "
                 "nothing), but on the local network a missing ARP entry strongly suggests that "
                 "the address is free.")),
        bullet(L("Adresse MAC", "MAC Address"),
               L("connue seulement pour les voisins directs, jamais à travers un routeur ; les "
                 "adresses privées (iPhone, iPad, Android récents) ne révèlent aucun fabricant.",
                 "known only for direct neighbours, never across a router; private addresses "
                 "(recent iPhone, iPad, Android) reveal no vendor.")),
        bullet(L("Type estimé", "Estimated Type"),
               L("une estimation, dont les indices sont affichés.",
                 "an estimate, whose clues are shown.")),
        bullet("Wake-on-LAN",
               L("le paquet est diffusé sur le port UDP 9, et rien ne confirme le réveil.",
                 "the packet is broadcast on UDP port 9, and nothing confirms the wake-up.")),
        bullet(L("Plages", "Ranges"),
               L("65\u00A0536 adresses au plus par scan ; les grandes plages sont envoyées plus "
                 "vite, le repli TCP peut encore prendre du temps, et Ctrl+. arrête tout.",
                 "at most 65,536 addresses per scan; larger ranges are sent faster, the TCP "
                 "fallback can still take time, and Ctrl+. stops everything.")),
    };
}

} // namespace

std::vector<HelpBlock> helpContent(HelpSection section) {
    switch (section) {
    case HelpSection::quickStart:
        return quickStart();
    case HelpSection::profiles:
        return profiles();
    case HelpSection::device:
        return device();
    case HelpSection::memory:
        return memory();
    case HelpSection::tools:
        return tools();
    case HelpSection::limits:
        return limits();
    }
    return {};
}

} // namespace quarry
