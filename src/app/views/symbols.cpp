#include "app/views/symbols.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace quarry {

namespace {

struct SymbolEntry {
    std::string_view name;
    SymbolGlyph glyph;
};

// Codepoints from /usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss (the
// Material name is given after each entry). Sorted by symbol name for the binary search.
constexpr std::array kSymbols = std::to_array<SymbolEntry>({
    {"antenna.radiowaves.left.and.right", {0xe8bf}},     // settings_input_antenna
    {"applewatch", {0xe334}},                            // watch
    {"arrow.clockwise", {0xe5d5}},                       // refresh
    {"arrow.down.circle.fill", {0xf181}},                // arrow_circle_down
    {"arrow.down.doc", {0xe2c4}},                        // file_download
    {"arrow.right", {0xe5c8}},                           // arrow_forward
    {"arrow.triangle.2.circlepath", {0xe627}},           // sync
    {"bolt.fill", {0xea0b}},                             // bolt
    {"book.closed", {0xea19}},                           // menu_book
    {"building.2", {0xe0af}},                            // business
    {"checkmark", {0xe5ca}},                             // check
    {"checkmark.circle.fill", {0xe86c}},                 // check_circle
    {"chevron.down", {0xe5cf}},                          // expand_more
    {"chevron.up", {0xe5ce}},                            // expand_less
    {"circle", {0xe836}},                                // radio_button_unchecked
    {"circle.dotted", {0xe1af}},                         // data_usage
    {"circle.lefthalf.filled", {0xeb37}},                // contrast
    {"clock.arrow.2.circlepath", {0xe889}},              // history
    {"command", {0xeae7}},                               // keyboard_command_key
    {"desktopcomputer", {0xe30b}},                       // desktop_mac
    {"display", {0xef5b}},                               // monitor
    {"doc.on.doc", {0xe14d}},                            // content_copy
    {"doc.text", {0xe873}},                              // description
    {"dot.radiowaves.left.and.right", {0xe51e}},         // sensors
    {"exclamationmark.triangle", {0xf083}},              // warning_amber
    {"exclamationmark.triangle.fill", {0xe002}},         // warning
    {"externaldrive.connected.to.line.below", {0xe1db}}, // storage
    {"folder", {0xe2c7}},                                // folder
    {"gamecontroller", {0xea28}},                        // sports_esports
    {"globe", {0xe80b}},                                 // public
    {"hare", {0xe9e4}},                                  // speed
    {"hifispeaker", {0xe32d}},                           // speaker
    {"homekit", {0xe88a}},                               // home
    {"info.circle", {0xe88f}},                           // info_outline
    {"ipad", {0xe331}},                                  // tablet_mac
    {"iphone", {0xe325}},                                // phone_iphone
    {"keyboard", {0xe312}},                              // keyboard
    {"laptopcomputer", {0xe31e}},                        // laptop
    {"largecircle.fill.circle", {0xe837}},               // radio_button_checked
    {"line.3.horizontal.decrease.circle", {0xe152}},     // filter_list
    {"list", {0xe896}},                                  // list
    {"lock.shield", {0xe62f}},                           // vpn_lock
    {"magnifyingglass", {0xe8b6}},                       // search
    {"minus.circle.fill", {0xe15c}},                     // remove_circle
    {"network", {0xeb2f}},                               // lan
    {"pc", {0xe30c}},                                    // desktop_windows
    {"person.text.rectangle", {0xea67}},                 // badge
    {"play.circle", {0xe039}},                           // play_circle_outline
    {"plus", {0xe145}},                                  // add
    {"plus.circle.fill", {0xe147}},                      // add_circle
    {"point.3.connected.trianglepath.dotted", {0xe9f4}}, // hub
    {"power", {0xe8ac}},                                 // power_settings_new
    {"printer", {0xe8ad}},                               // print
    {"questionmark.circle", {0xe8fd}},                   // help_outline
    {"scope", {0xe1b3}},                                 // gps_fixed
    {"server.rack", {0xe875}},                           // dns
    {"sidebar.left", {0xf114, true}},                    // view_sidebar, mirrored
    {"sidebar.right", {0xf114}},                         // view_sidebar
    {"sparkles", {0xe65f}},                              // auto_awesome
    {"square.and.arrow.down", {0xe171}},                 // save_alt
    {"square.stack.3d.up", {0xe53b}},                    // layers
    {"star", {0xe83a}},                                  // star_border
    {"star.fill", {0xe838}},                             // star
    {"star.slash", {0xe59a}},                            // bookmark_remove
    {"stop.fill", {0xe047}},                             // stop
    {"tag", {0xe892}},                                   // label
    {"terminal", {0xeb8e}},                              // terminal
    {"terminal.fill", {0xeb8e}},                         // terminal
    {"trash", {0xe872}},                                 // delete
    {"tv", {0xe333}},                                    // tv
    {"video", {0xe04b}},                                 // videocam
    {"waveform.path.ecg", {0xeaa2}},                     // monitor_heart
    {"wifi", {0xe63e}},                                  // wifi
    {"wifi.router", {0xe328}},                           // router
    {"wrench.and.screwdriver", {0xf10b}},                // handyman
    {"xmark", {0xe5cd}},                                 // close
    {"xmark.circle.fill", {0xe5c9}},                     // cancel
});

static_assert(std::is_sorted(kSymbols.begin(), kSymbols.end(),
                             [](const SymbolEntry& a, const SymbolEntry& b) {
                                 return a.name < b.name;
                             }),
              "the symbol table must stay sorted by name");

// Material glyphs fill about 20 of their 24-unit em; a symbol of size s is drawn on an em of
// 4/3 s so that its artwork stands as tall as the capitals and ascenders of text at size s.
constexpr qreal kEmPerSize = 4.0 / 3.0;
// Outlines are read once at this em and scaled.
constexpr qreal kOutlineEm = 64.0;

// The glyph's outline with the top-left corner of its em square at the origin, at kOutlineEm.
// Material glyphs are designed centred in that square, which is also their advance box.
const QPainterPath& glyphOutline(char32_t codepoint) {
    static std::unordered_map<char32_t, QPainterPath> cache;
    auto it = cache.find(codepoint);
    if (it != cache.end()) {
        return it->second;
    }
    QFont font;
    font.setFamilies({symbolFontFamily()});
    font.setPixelSize(int(kOutlineEm));
    const QRawFont raw = QRawFont::fromFont(font);
    QPainterPath outline;
    if (raw.isValid() && raw.supportsCharacter(codepoint)) {
        const QString text = QString::fromUcs4(&codepoint, 1);
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        if (!glyphs.isEmpty()) {
            // The outline's y is relative to the baseline; the em square's top is at -ascent.
            outline = raw.pathForGlyph(glyphs.first()).translated(0, raw.ascent());
        }
    }
    return cache.emplace(codepoint, outline).first->second;
}

} // namespace

std::optional<SymbolGlyph> symbolGlyph(std::string_view name) {
    auto it = std::lower_bound(
        kSymbols.begin(), kSymbols.end(), name,
        [](const SymbolEntry& entry, std::string_view key) { return entry.name < key; });
    if (it == kSymbols.end() || it->name != name) {
        return std::nullopt;
    }
    return it->glyph;
}

std::vector<std::string_view> symbolNames() {
    std::vector<std::string_view> names;
    names.reserve(kSymbols.size());
    for (const auto& entry : kSymbols) {
        names.push_back(entry.name);
    }
    return names;
}

QString symbolFontFamily() {
    return QStringLiteral("Material Icons");
}

QSizeF symbolBox(qreal size) {
    const qreal side = std::ceil(size * kEmPerSize);
    return {side, side};
}

void drawSymbol(QPainter& painter, const QRectF& frame, std::string_view name, qreal size,
                const QColor& color) {
    const auto glyph = symbolGlyph(name);
    if (!glyph) {
        return;
    }
    const QPainterPath& outline = glyphOutline(glyph->codepoint);
    const qreal em = size * kEmPerSize;
    const qreal scale = em / kOutlineEm;
    const QPointF centre = frame.center();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    painter.scale(glyph->mirrored ? -scale : scale, scale);
    painter.translate(-kOutlineEm / 2, -kOutlineEm / 2);
    painter.fillPath(outline, color);
    painter.restore();
}

QIcon symbolIcon(std::string_view name, qreal size, const QColor& color) {
    const QSizeF box = symbolBox(size);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap((box * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, QRectF(QPointF(0, 0), box), name, size, color);
    }
    return QIcon(pixmap);
}

} // namespace quarry
