#include "app/views/controls/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/model/window/theme.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kStroke = 2;
constexpr int kPaneGap = 3;

// Whether focus that arrives for `reason` shows the ring; nothing when it keeps the ring as it
// was.
std::optional<bool> shownForReason(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason: // the menu bar gives the focus back when it closes
        return std::nullopt;     // the focus comes back as it was
    default:
        return false;
    }
}

std::vector<FocusRing*>& liveRings() {
    static std::vector<FocusRing*> rings;
    return rings;
}

// What the ring is drawn on: the scrolled content that holds the target, so that the ring
// scrolls with it and is cut where the pane cuts it, else the window.
QWidget* ringHost(QWidget* target) {
    for (QWidget* parent = target->parentWidget(); parent; parent = parent->parentWidget()) {
        auto* pane = qobject_cast<QScrollArea*>(parent);
        if (pane && pane->widget() && pane->widget()->isAncestorOf(target)) {
            return pane->widget();
        }
    }
    return target->window();
}
} // namespace

// Hears the application's mouse presses, the clicks that take a ring away. One for all rings:
// a press goes to the widget under the pointer, which may be deep inside a ringed pane.
class FocusRing::PointerWatch : public QObject {
public:
    static void ensureInstalled() {
        static QPointer<PointerWatch> watch;
        if (!watch && qApp) {
            watch = new PointerWatch(qApp);
            qApp->installEventFilter(watch);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
            watched->isWidgetType()) {
            hideRingsAround(static_cast<const QWidget*>(watched));
        }
        return false;
    }

private:
    using QObject::QObject;

    static void hideRingsAround(const QWidget* pressed) {
        for (FocusRing* ring : liveRings()) {
            const QWidget* target = ring->m_target;
            if (ring->m_shownForFocus && target &&
                (target == pressed || target->isAncestorOf(pressed))) {
                ring->m_shownForFocus = false;
                ring->follow();
            }
        }
    }
};

void FocusRing::attach(QWidget* target, qreal radius) {
    new FocusRing(target, radius, Placement::outside);
}

void FocusRing::attachToPane(QWidget* pane) {
    new FocusRing(pane, 0, Placement::inside);
}

const FocusRing* FocusRing::shownFor(const QWidget* target) {
    if (!target || !target->window()) {
        return nullptr;
    }
    for (const auto* ring : target->window()->findChildren<FocusRing*>()) {
        if (ring->m_target == target && ring->isVisible()) {
            return ring;
        }
    }
    return nullptr;
}

// Made as the target's child, hidden; it moves to the target's window the first time it shows.
FocusRing::FocusRing(QWidget* target, qreal radius, Placement placement)
    : QWidget(target), m_target(target), m_radius(radius), m_placement(placement) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    liveRings().push_back(this);
    PointerWatch::ensureInstalled();
}

FocusRing::~FocusRing() {
    std::erase(liveRings(), this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::FocusIn:
            noteFocusReason(static_cast<QFocusEvent*>(event)->reason());
            follow();
            break;
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::EnabledChange:
            follow();
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        follow(); // a parent of the target moved it
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::noteFocusReason(Qt::FocusReason reason) {
    if (const auto shown = shownForReason(reason)) {
        m_shownForFocus = *shown;
    }
}

void FocusRing::follow() {
    QWidget* target = m_target;
    if (!target || !target->hasFocus() || !target->isVisible() || !m_shownForFocus) {
        hide();
        return;
    }
    QWidget* top = target->window();
    if (top == target) {
        hide();
        return;
    }
    QWidget* host = ringHost(target);
    if (parentWidget() != host) {
        setParent(host);
    }
    for (QWidget* parent = target->parentWidget(); parent && parent != host;
         parent = parent->parentWidget()) {
        parent->installEventFilter(this);
    }
    const QRect shape(target->mapTo(host, QPoint(0, 0)), target->size());
    if (m_placement == Placement::outside) {
        setGeometry(shape.adjusted(-outset, -outset, outset, outset));
    } else {
        setGeometry(shape);
        // Only the band of the ring: what the pane draws inside it is not drawn twice.
        const int band = kPaneGap + int(kStroke) + 1;
        setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(band, band, -band, -band))));
    }
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(toQColor(Theme::accent, 0.85), kStroke));
    painter.setBrush(Qt::NoBrush);
    // A pane's ring leaves its edge free: the selected row's bar stays seen beside it.
    const qreal inset = kStroke / 2 + (m_placement == Placement::inside ? kPaneGap : 0);
    const qreal radius = m_placement == Placement::outside ? m_radius + outset - inset
                                                           : std::max(0.0, m_radius - inset);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

} // namespace quarry
