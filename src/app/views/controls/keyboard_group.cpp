#include "app/views/controls/keyboard_group.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollArea>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "app/views/controls/focus_ring.h"

namespace quarry {

namespace {

bool isPlain(const QKeyEvent& key) {
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isReturn(const QKeyEvent& key) {
    return isPlain(key) && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

bool isArrow(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return isPlain(key);
    default:
        return false;
    }
}

// Whether the pane has hidden `item` (a widget just made is hidden only until it is shown
// with its pane).
bool isPutAway(const QWidget& item) {
    return item.isHidden() && item.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Whether `item` can take the focus now or once its pane shows.
bool canReach(const QAbstractButton* item) {
    return item && item->isEnabled() && !isPutAway(*item);
}

QRect frameInWindow(const QWidget& item) {
    return {item.mapTo(item.window(), QPoint(0, 0)), item.size()};
}

// Scrolls the pane that holds `item` so that the item and its ring are seen.
void scrollIntoView(QAbstractButton& item) {
    for (QWidget* parent = item.parentWidget(); parent; parent = parent->parentWidget()) {
        auto* pane = qobject_cast<QScrollArea*>(parent);
        if (pane && pane->widget() && pane->widget()->isAncestorOf(&item)) {
            const int margin = 2 * FocusRing::outset;
            pane->ensureWidgetVisible(&item, margin, margin);
            return;
        }
    }
}

// Puts `second` right after `first` in the Tab chain. QWidget::setTabOrder leaves a widget that
// takes no focus where it is, but a pane that is no stop itself, or an item that is not the
// pane's stop now, must keep its place all the same: it may be the stop later.
void chainAfter(QWidget* first, QWidget* second) {
    const Qt::FocusPolicy firstPolicy = first->focusPolicy();
    const Qt::FocusPolicy secondPolicy = second->focusPolicy();
    first->setFocusPolicy(Qt::TabFocus);
    second->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(first, second);
    first->setFocusPolicy(firstPolicy);
    second->setFocusPolicy(secondPolicy);
}

} // namespace

KeyboardGroup::KeyboardGroup(TabStops stops, QWidget* chainAfter, QObject* owner)
    : QObject(owner), m_stops(stops), m_chainAfter(chainAfter) {}

void KeyboardGroup::setItems(const std::vector<QAbstractButton*>& items) {
    QAbstractButton* focused = nullptr;
    std::size_t focusedIndex = 0;
    std::size_t currentIndex = m_items.size();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] && m_items[i]->hasFocus()) {
            focused = m_items[i];
            focusedIndex = i;
        }
        if (m_items[i] && m_items[i] == m_current) {
            currentIndex = i;
        }
    }
    const std::vector<QPointer<QAbstractButton>> previous = m_items;
    m_items.assign(items.begin(), items.end());
    for (QAbstractButton* item : items) {
        item->installEventFilter(this);
    }
    placeInTabChain();

    const auto kept = [&](const QAbstractButton* item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    if (!kept(m_current)) {
        m_current = currentIndex < previous.size()
                        ? successorOf(previous[currentIndex], currentIndex)
                        : nullptr;
    }
    placeTabStops();
    if (focused && !kept(focused)) {
        if (QAbstractButton* successor = successorOf(focused, focusedIndex)) {
            // A widget added to a shown pane shows on the next turn of the event loop; it
            // takes the focus now, while the one it replaces still holds it.
            if (successor->isHidden()) {
                successor->show();
            }
            // The replacement shows the focus as the one it replaces did.
            reach(successor,
                  FocusRing::shownFor(focused) ? Qt::TabFocusReason : Qt::OtherFocusReason);
        }
    }
}

// The item that stands where `gone` stood: the one of the same title, else the one at its
// place, else the nearest before it.
QAbstractButton* KeyboardGroup::successorOf(const QAbstractButton* gone, std::size_t index) const {
    if (m_items.empty()) {
        return nullptr;
    }
    if (gone && !gone->text().isEmpty()) {
        const auto sameTitle = [gone](const QAbstractButton* item) {
            return canReach(item) && item->text() == gone->text() &&
                   item->metaObject() == gone->metaObject();
        };
        const std::size_t at = std::min(index, m_items.size() - 1);
        if (sameTitle(m_items[at])) {
            return m_items[at];
        }
        const auto found = std::find_if(m_items.begin(), m_items.end(), sameTitle);
        if (found != m_items.end()) {
            return *found;
        }
    }
    for (auto i = qsizetype(std::min(index, m_items.size() - 1)); i >= 0; --i) {
        if (canReach(m_items[std::size_t(i)])) {
            return m_items[std::size_t(i)];
        }
    }
    for (const auto& item : m_items) {
        if (canReach(item)) {
            return item;
        }
    }
    return nullptr;
}

// Items made after their pane joined the window come last in its Tab chain: put them back
// where their pane is.
void KeyboardGroup::placeInTabChain() {
    QWidget* previous = m_chainAfter;
    for (const auto& item : m_items) {
        if (!item) {
            continue;
        }
        if (previous && previous->window() == item->window()) {
            // Following a widget, the items hold their stretch of the chain alone, each in its
            // place whether it is a stop now or not; otherwise the pane's other stops (a field
            // between two buttons) keep theirs among the items.
            if (m_chainAfter) {
                chainAfter(previous, item);
            } else {
                QWidget::setTabOrder(previous, item);
            }
        }
        previous = item;
    }
}

void KeyboardGroup::placeTabStops() {
    QAbstractButton* stop = nullptr;
    if (m_stops == TabStops::one) {
        stop = canReach(m_current) ? m_current.data() : nullptr;
        for (std::size_t i = 0; !stop && i < m_items.size(); ++i) {
            if (canReach(m_items[i])) {
                stop = m_items[i];
            }
        }
    }
    for (const auto& item : m_items) {
        if (item) {
            const bool isStop = m_stops == TabStops::each || item == stop;
            item->setFocusPolicy(isStop ? Qt::TabFocus : Qt::NoFocus);
        }
    }
}

QAbstractButton* KeyboardGroup::itemOf(QObject* watched) const {
    for (const auto& item : m_items) {
        if (item && item == watched) {
            return item;
        }
    }
    return nullptr;
}

bool KeyboardGroup::eventFilter(QObject* watched, QEvent* event) {
    // A button on its way out is a plain widget by now, and still sends events.
    if (!qobject_cast<QAbstractButton*>(watched)) {
        return QObject::eventFilter(watched, event);
    }
    QAbstractButton* item = itemOf(watched);
    if (!item) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Return presses the item rather than running the window's command of that key.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isReturn(*key)) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        return handleKey(item, *static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        if (m_current != item) {
            m_current = item;
            placeTabStops();
        }
        scrollIntoView(*item);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (item->hasFocus()) {
            scrollIntoView(*item);
        }
        break;
    case QEvent::EnabledChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        placeTabStops();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool KeyboardGroup::handleKey(QAbstractButton* item, const QKeyEvent& key) {
    if (isReturn(key)) {
        if (!key.isAutoRepeat()) {
            item->click();
        }
        return true;
    }
    if (!isArrow(key)) {
        return false;
    }
    if (QAbstractButton* next = nearest(item, key.key())) {
        const bool back = key.key() == Qt::Key_Up || key.key() == Qt::Key_Left;
        reach(next, back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
    return true; // at an edge the key is used up too: the focus stays in the pane
}

// The item an arrow key leads to from `from`: for Up and Down the nearest row above or below,
// and in it the item nearest across; for Left and Right the nearest item beside it on its row.
QAbstractButton* KeyboardGroup::nearest(const QAbstractButton* from, int key) const {
    const QRect here = frameInWindow(*from);
    QAbstractButton* best = nullptr;
    std::pair<int, int> bestDistance{std::numeric_limits<int>::max(), 0};
    for (const auto& item : m_items) {
        if (!item || item == from || !item->isEnabled() || !item->isVisible()) {
            continue;
        }
        const QRect there = frameInWindow(*item);
        const bool sameRow = there.top() <= here.bottom() && there.bottom() >= here.top();
        std::pair<int, int> distance;
        switch (key) {
        case Qt::Key_Down:
            if (there.center().y() <= here.bottom()) {
                continue;
            }
            distance = {there.top() - here.bottom(),
                        std::abs(there.center().x() - here.center().x())};
            break;
        case Qt::Key_Up:
            if (there.center().y() >= here.top()) {
                continue;
            }
            distance = {here.top() - there.bottom(),
                        std::abs(there.center().x() - here.center().x())};
            break;
        case Qt::Key_Right:
            if (!sameRow || there.center().x() <= here.right()) {
                continue;
            }
            distance = {there.left() - here.right(),
                        std::abs(there.center().y() - here.center().y())};
            break;
        default: // Qt::Key_Left
            if (!sameRow || there.center().x() >= here.left()) {
                continue;
            }
            distance = {here.left() - there.right(),
                        std::abs(there.center().y() - here.center().y())};
            break;
        }
        if (!best || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    }
    return best;
}

void KeyboardGroup::reach(QAbstractButton* item, Qt::FocusReason reason) {
    item->setFocus(reason);
}

} // namespace quarry
