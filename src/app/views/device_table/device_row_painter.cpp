#include "app/views/device_table/device_row_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

#include "app/model/device/host_presenter.h"
#include "app/model/text/format.h"
#include "app/model/window/theme.h"
#include "app/views/controls/chip.h"
#include "app/views/controls/outside_text.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr qreal kSelectionBarWidth = 2;
constexpr qreal kDeadOpacity = 0.55;
constexpr qreal kStatusGap = 7;
constexpr qreal kDotSlot = 14;
constexpr qreal kDotSize = 7;
constexpr qreal kGlowRadius = 3;
constexpr qreal kRingSize = 13;
constexpr qreal kTypeSlot = 18;
constexpr qreal kTypeSymbolSize = 12;
constexpr qreal kProbableOpacity = 0.7;
constexpr qreal kNameGap = 5;
// Room enough for a name's first word or two.
constexpr qreal kTitleKept = 60;
constexpr qreal kChipGap = 4;
constexpr qreal kBadgeSize = 10;
constexpr qreal kHighlightOpacity = 0.35;
constexpr qreal kChipTintOpacity = 0.14;

// Every text of a row is cut to what a cell can show before it is measured.
QString qs(const std::string& text) {
    return shownText(text);
}

const QFont& addressFont() {
    static const QFont font = uiFont(11.5, QFont::Medium, FontDesign::monospaced);
    return font;
}
const QFont& titleFont(bool labelled) {
    static const QFont plain = uiFont(11.5);
    static const QFont semibold = uiFont(11.5, QFont::DemiBold);
    return labelled ? semibold : plain;
}
const QFont& modelFont() {
    static const QFont font = uiFont(10);
    return font;
}
const QFont& vendorFont() {
    static const QFont font = uiFont(11);
    return font;
}
const QFont& macFont() {
    static const QFont font = uiFont(10.5, QFont::Normal, FontDesign::monospaced);
    return font;
}
const QFont& overflowFont() {
    static const QFont font = uiFont(10, QFont::Normal, FontDesign::monospaced);
    return font;
}
const QFont& serviceTitleFont() {
    static const QFont font = uiFont(10.5);
    return font;
}
const QFont& latencyFont() {
    static const QFont font = uiFont(11, QFont::Normal, FontDesign::monospaced);
    return font;
}

struct ChangeLook {
    const char* symbol;
    ThemeColor colour;
};

ChangeLook changeLook(HostChange::Kind kind) {
    switch (kind) {
    case HostChange::Kind::modified:
        return {"circle.lefthalf.filled", Theme::changed};
    case HostChange::Kind::missing:
        return {"minus.circle.fill", Theme::danger};
    case HostChange::Kind::newHost:
        break;
    }
    return {"plus.circle.fill", Theme::alive};
}

} // namespace

// One layout pass over a row: with a painter it draws, without one it only records hotspots.
// Each column's drawing (DeviceCellDrawing, below) calls the cell functions here; its words
// (DeviceCellText) stand beside it.
class DeviceCellPass {
public:
    using Hotspot = DeviceRowPainter::Hotspot;

    DeviceCellPass(QPainter* painter, const DeviceRow& row, std::optional<std::size_t> hovered)
        : m_painter(painter), m_row(row), m_hovered(hovered) {}

    std::vector<Hotspot> run(const std::vector<DeviceCellFrame>& frames, const QRectF& rect) {
        if (m_painter) {
            m_painter->save();
            m_painter->setRenderHint(QPainter::Antialiasing);
            m_painter->setRenderHint(QPainter::TextAntialiasing);
            if (m_row.host.status == Host::Status::dead) {
                m_painter->setOpacity(kDeadOpacity);
            }
            background(rect);
        }
        for (const DeviceCellFrame& frame : frames) {
            cell(frame, rect);
        }
        if (m_painter) {
            m_painter->restore();
        }
        return std::move(m_spots);
    }

private:
    void background(const QRectF& rect) {
        const ThemeColor lane = m_row.selected    ? Theme::laneSelected
                                : m_row.alternate ? Theme::laneAlt
                                                  : Theme::lane;
        m_painter->fillRect(rect, toQColor(lane));
        if (m_row.selected) {
            m_painter->fillRect(QRectF(rect.left(), rect.top(), kSelectionBarWidth, rect.height()),
                                toQColor(Theme::accent));
        }
    }

    void cell(const DeviceCellFrame& frame, const QRectF& row) {
        const QRectF whole(row.left() + frame.x, row.top(), frame.width, row.height());
        const QRectF content(row.left() + frame.contentX, row.top(), frame.contentWidth,
                             row.height());
        columnDrawing(frame.column)(*this, whole, content);
    }

public:
    // Runs `draw` with the painter clipped to `rect`.
    template <typename Draw> void clippedTo(const QRectF& rect, Draw&& draw) {
        if (m_painter) {
            m_painter->save();
            m_painter->setClipRect(rect);
        }
        draw();
        if (m_painter) {
            m_painter->restore();
        }
    }

    const DeviceRow& row() const { return m_row; }

    QString text(DeviceColumn column) const { return qs(columnText(column, m_row)); }

    // --- Status ------------------------------------------------------------------------------

    void statusCell(const QRectF& frame) {
        const qreal width = kDotSlot + kStatusGap + kTypeSlot;
        const qreal left = frame.left() + (frame.width() - width) / 2;
        const QRectF dotSlot(left, frame.top(), kDotSlot, frame.height());
        const QRectF typeSlot(left + kDotSlot + kStatusGap, frame.top(), kTypeSlot, frame.height());
        statusDot(dotSlot);
        typeSymbol(typeSlot);
    }

    void statusDot(const QRectF& slot) {
        const QPointF centre = slot.center();
        m_spots.push_back(
            {Hotspot::Kind::statusDot,
             QRectF(centre.x() - kRingSize / 2, centre.y() - kRingSize / 2, kRingSize, kRingSize),
             columnText(DeviceColumn::status, m_row)});
        if (!m_painter) {
            return;
        }
        const QColor colour = toQColor(HostPresenter::statusColor(m_row.host));
        if (m_row.host.status == Host::Status::alive) {
            const qreal reach = kDotSize / 2 + kGlowRadius;
            QRadialGradient glow(centre, reach);
            glow.setColorAt(kDotSize / 2 / reach, withOpacity(colour, 0.7));
            glow.setColorAt(1, withOpacity(colour, 0));
            m_painter->setPen(Qt::NoPen);
            m_painter->setBrush(glow);
            m_painter->drawEllipse(centre, reach, reach);
        }
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(colour);
        m_painter->drawEllipse(centre, kDotSize / 2, kDotSize / 2);
        if (m_row.host.status == Host::Status::scanning) {
            // Stroked inside its 13-point circle.
            m_painter->setBrush(Qt::NoBrush);
            m_painter->setPen(QPen(toQColor(Theme::accent, 0.5), 1));
            m_painter->drawEllipse(centre, kRingSize / 2 - 0.5, kRingSize / 2 - 0.5);
        }
    }

    void typeSymbol(const QRectF& slot) {
        const DeviceRow::Type& type = m_row.type;
        const QSizeF box = symbolBox(kTypeSymbolSize);
        const QRectF frame(slot.center().x() - box.width() / 2,
                           slot.center().y() - box.height() / 2, box.width(), box.height());
        m_spots.push_back({Hotspot::Kind::typeSymbol, frame, type.help});
        if (!m_painter) {
            return;
        }
        const qreal opacity = type.faded ? kProbableOpacity : 1.0;
        drawSymbol(*m_painter, frame, type.symbol, kTypeSymbolSize,
                   toQColor(type.known ? Theme::textDim : Theme::textFaint, opacity));
    }

    // --- Name --------------------------------------------------------------------------------

    void nameCell(const QRectF& content) {
        const Host& host = m_row.host;
        // The change badge never shrinks.
        const QSizeF badge = symbolBox(kBadgeSize);
        const qreal available = content.width() - (m_row.change ? badge.width() + kNameGap : 0);
        const QString title = text(DeviceColumn::name);
        const QFont& font = m_row.title ? titleFont(m_row.hasLabel) : titleFont(false);
        const qreal titleNatural = QFontMetricsF(font).horizontalAdvance(title);
        // The role chip gives way to the title: it is shortened, then left out, where it would
        // leave the title less than kTitleKept points (its whole width when shorter).
        std::optional<QString> role;
        qreal chipWidth = 0;
        if (host.role) {
            const QString word = qs(label(*host.role));
            const qreal chipRoom = available - std::min(titleNatural, kTitleKept) - kNameGap;
            if (chipRoom >= Chip::shortestWidth(word)) {
                role = word;
                chipWidth = std::min<qreal>(Chip::naturalSize(word).width(), chipRoom) + kNameGap;
            }
        }
        // The title is given its width first; the model text is cut first.
        const qreal titleWidth = std::max(0.0, std::min(titleNatural, available - chipWidth));
        qreal x = content.left();
        const QRectF titleRect(x, content.top(), titleWidth, content.height());
        if (m_row.title) {
            highlightedText(titleRect, title, font,
                            toQColor(m_row.hasLabel ? Theme::accent : Theme::text));
        } else {
            plainText(titleRect, title, font, toQColor(Theme::textFaint));
        }
        x += titleWidth + kNameGap;
        if (role) {
            const qreal reserved = m_row.change ? badge.width() + kNameGap : 0;
            const auto chip = fittedChip(content, x, *role, reserved);
            if (chip && m_painter) {
                const bool filled = *host.role == Host::Role::thisMac;
                const QColor tint = toQColor(filled ? Theme::accent : Theme::arp);
                Chip::paint(*m_painter, *chip, *role, tint, filled ? 1.0 : kChipTintOpacity,
                            filled ? toQColor(Theme::background) : tint);
            }
            if (chip) {
                x += chip->width() + kNameGap;
            }
        }
        if (host.model) {
            const qreal reserved = m_row.change ? badge.width() + kNameGap : 0;
            const qreal room = content.right() - reserved - x;
            const QString model = qs(*host.model);
            const qreal natural = QFontMetricsF(modelFont()).horizontalAdvance(model);
            const qreal width = std::max(0.0, std::min(natural, room));
            if (width > 0) {
                plainText(QRectF(x, content.top(), width, content.height()), model, modelFont(),
                          toQColor(Theme::textFaint));
                x += width + kNameGap;
            }
        }
        if (m_row.change) {
            const QRectF frame(x, content.center().y() - badge.height() / 2, badge.width(),
                               badge.height());
            const ChangeLook look = changeLook(m_row.change->kind());
            m_spots.push_back({Hotspot::Kind::changeBadge, frame, m_row.change->label()});
            if (m_painter) {
                drawSymbol(*m_painter, frame, look.symbol, kBadgeSize, toQColor(look.colour));
            }
        }
    }

    // --- Services and ports --------------------------------------------------------------------

    void servicesCell(const QRectF& content) {
        const auto cell = HostPresenter::servicesCell(m_row.host);
        qreal x = content.left();
        for (const auto& chip : cell.services) {
            x = actionChip(content, x, qs(chip.text), toQColor(Theme::bonjour),
                           {Hotspot::Kind::serviceChip, {}, chip.help, chip.hasAction, chip.entry});
        }
        for (const auto& chip : cell.ports) {
            x = actionChip(content, x, qs(chip.text), toQColor(Theme::tcp),
                           {Hotspot::Kind::portChip, {}, chip.help, chip.hasAction, {}, chip.port});
        }
        if (cell.overflow > 0) {
            const QString more = QStringLiteral("+%1").arg(cell.overflow);
            const qreal width = QFontMetricsF(overflowFont()).horizontalAdvance(more) + 1;
            plainText(
                QRectF(x, content.top(), std::min(width, content.right() - x), content.height()),
                more, overflowFont(), toQColor(Theme::textFaint));
        }
        if (cell.serviceTitle) {
            plainText(content, qs(*cell.serviceTitle), serviceTitleFont(),
                      toQColor(Theme::textFaint));
        }
    }

    // Where a chip goes at `x`: at its natural size where it fits before `reserved` points at
    // the cell's end; else shortened to the room left (its text then ends in "…"), or nowhere
    // when not even a letter and "…" would fit. A chip is never drawn cut.
    static std::optional<QRectF> fittedChip(const QRectF& content, qreal x, const QString& text,
                                            qreal reserved = 0) {
        const QSize natural = Chip::naturalSize(text);
        const qreal room = content.right() - reserved - x;
        if (room < Chip::shortestWidth(text)) {
            return std::nullopt;
        }
        return QRectF(x, content.center().y() - natural.height() / 2.0,
                      std::min<qreal>(natural.width(), room), natural.height());
    }

    // Returns where the next item goes; past the cell's end once a chip did not fit whole.
    qreal actionChip(const QRectF& content, qreal x, const QString& text, const QColor& tint,
                     Hotspot spot) {
        const auto chip = fittedChip(content, x, text);
        if (!chip) {
            return content.right() + kChipGap;
        }
        spot.rect = *chip;
        const bool hovered = spot.hasAction && m_hovered == m_spots.size();
        if (m_painter) {
            Chip::paint(*m_painter, *chip, text, tint, hovered ? 1.0 : kChipTintOpacity,
                        hovered ? toQColor(Theme::background) : tint);
        }
        m_spots.push_back(std::move(spot));
        return chip->width() < Chip::naturalSize(text).width() ? content.right() + kChipGap
                                                               : chip->right() + kChipGap;
    }

    // --- Text --------------------------------------------------------------------------------

    void plainText(const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
                   Qt::Alignment alignment = Qt::AlignLeft) {
        if (!m_painter || rect.width() <= 0) {
            return;
        }
        const QFontMetricsF metrics(font);
        m_painter->setFont(font);
        m_painter->setPen(colour);
        m_painter->drawText(rect, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                            metrics.elidedText(text, Qt::ElideRight, rect.width()));
    }

    // The first match of the search text gets a tinted background; the elided tail hides what
    // no longer fits.
    void highlightedText(const QRectF& rect, const QString& text, const QFont& font,
                         const QColor& colour) {
        if (!m_painter || rect.width() <= 0) {
            return;
        }
        const QFontMetricsF metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
        if (const auto range = DeviceRow::highlight(text, qs(m_row.query))) {
            const int visible = shown == text ? int(text.size()) : int(shown.size()) - 1;
            const int end = std::min(range->start + range->length, visible);
            if (range->start < end) {
                const qreal from = metrics.horizontalAdvance(shown.left(range->start));
                const qreal to = metrics.horizontalAdvance(shown.left(end));
                const qreal height = metrics.height();
                m_painter->fillRect(
                    QRectF(rect.left() + from, rect.center().y() - height / 2, to - from, height),
                    toQColor(Theme::accent, kHighlightOpacity));
            }
        }
        m_painter->setFont(font);
        m_painter->setPen(colour);
        m_painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QPainter* m_painter;
    const DeviceRow& m_row;
    std::optional<std::size_t> m_hovered;
    std::vector<Hotspot> m_spots;
};

namespace DeviceCellText {

std::string status(const DeviceRow& row) {
    return HostPresenter::statusHelp(row.host);
}

std::string ip(const DeviceRow& row) {
    return row.host.ip;
}

std::string name(const DeviceRow& row) {
    return row.title.value_or("—");
}

std::string vendor(const DeviceRow& row) {
    return row.host.vendor.value_or(DeviceRow::vendorFallback(row.host));
}

std::string mac(const DeviceRow& row) {
    return row.host.mac.value_or("—");
}

std::string services(const DeviceRow& row) {
    const auto cell = HostPresenter::servicesCell(row.host);
    std::vector<std::string> parts;
    for (const auto& chip : cell.services) {
        parts.push_back(chip.text);
    }
    for (const auto& chip : cell.ports) {
        parts.push_back(chip.text);
    }
    if (cell.overflow > 0) {
        parts.push_back("+" + std::to_string(cell.overflow));
    }
    if (cell.serviceTitle) {
        parts.push_back(*cell.serviceTitle);
    }
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        joined += i == 0 ? parts[i] : ", " + parts[i];
    }
    return joined;
}

std::string latency(const DeviceRow& row) {
    return Format::latency(row.host.rttMs);
}

} // namespace DeviceCellText

namespace DeviceCellDrawing {

void status(DeviceCellPass& pass, const QRectF& frame, const QRectF&) {
    pass.statusCell(frame);
}

void ip(DeviceCellPass& pass, const QRectF&, const QRectF& content) {
    pass.clippedTo(content, [&] {
        pass.highlightedText(content, pass.text(DeviceColumn::ip), addressFont(),
                             toQColor(Theme::text));
    });
}

void name(DeviceCellPass& pass, const QRectF&, const QRectF& content) {
    pass.clippedTo(content, [&] { pass.nameCell(content); });
}

void vendor(DeviceCellPass& pass, const QRectF&, const QRectF& content) {
    const bool known = pass.row().host.vendor.has_value();
    pass.clippedTo(content, [&] {
        pass.highlightedText(content, pass.text(DeviceColumn::vendor), vendorFont(),
                             toQColor(known ? Theme::textDim : Theme::textFaint));
    });
}

void mac(DeviceCellPass& pass, const QRectF&, const QRectF& content) {
    const bool known = pass.row().host.mac.has_value();
    pass.clippedTo(content, [&] {
        pass.highlightedText(content, pass.text(DeviceColumn::mac), macFont(),
                             toQColor(known ? Theme::textDim : Theme::textFaint));
    });
}

void services(DeviceCellPass& pass, const QRectF&, const QRectF& content) {
    pass.clippedTo(content, [&] { pass.servicesCell(content); });
}

void latency(DeviceCellPass& pass, const QRectF&, const QRectF& content) {
    pass.clippedTo(content, [&] {
        pass.plainText(content, pass.text(DeviceColumn::latency), latencyFont(),
                       toQColor(DeviceRow::latencyTint(pass.row().host.rttMs)), Qt::AlignRight);
    });
}

} // namespace DeviceCellDrawing

void DeviceRowPainter::paint(QPainter& painter, const DeviceRow& row,
                             const std::vector<DeviceCellFrame>& frames, const QRectF& rect,
                             std::optional<std::size_t> hovered) {
    DeviceCellPass(&painter, row, hovered).run(frames, rect);
}

std::vector<DeviceRowPainter::Hotspot>
DeviceRowPainter::hotspots(const DeviceRow& row, const std::vector<DeviceCellFrame>& frames,
                           const QRectF& rect) {
    return DeviceCellPass(nullptr, row, std::nullopt).run(frames, rect);
}

std::optional<std::size_t> DeviceRowPainter::hotspotAt(const std::vector<Hotspot>& spots,
                                                       const QPointF& point) {
    for (std::size_t i = 0; i < spots.size(); ++i) {
        if (spots[i].rect.contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace quarry
