#include "app/views/sheets/choice_group.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include <algorithm>

namespace quarry {

namespace {

// -1 for the previous choice, +1 for the next, 0 for any other key.
int direction(const QKeyEvent& key) {
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return 0;
    }
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}

} // namespace

ChoiceGroup::ChoiceGroup(std::vector<QAbstractButton*> choices, Arrows arrows, QObject* owner)
    : QObject(owner), m_arrows(arrows) {
    for (auto* choice : choices) {
        choice->installEventFilter(this);
        m_choices.emplace_back(choice);
    }
}

bool ChoiceGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int towards = direction(*static_cast<QKeyEvent*>(event));
    const auto found = std::find_if(m_choices.begin(), m_choices.end(),
                                    [watched](const auto& choice) { return choice == watched; });
    if (towards == 0 || found == m_choices.end()) {
        return false;
    }
    step(std::size_t(found - m_choices.begin()), towards);
    return true; // at an end the key is used up too: the focus stays in the group
}

void ChoiceGroup::step(std::size_t from, int direction) {
    for (auto index = qsizetype(from) + direction;
         index >= 0 && index < qsizetype(m_choices.size()); index += direction) {
        QAbstractButton* next = m_choices[std::size_t(index)];
        if (!next || !next->isEnabled() || !next->isVisible()) {
            continue;
        }
        next->setFocus(direction < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        if (m_arrows == Arrows::moveAndChoose) {
            next->click();
        }
        return;
    }
}

} // namespace quarry
