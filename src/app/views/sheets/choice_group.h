#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <vector>

namespace quarry {

// The arrow keys of a row or a column of choices in a sheet: Left or Up moves the focus to the
// previous choice, Right or Down to the next, stopping at the ends. Where one of the choices is
// always the chosen one, the arrows choose the choice they reach, as in a group of radio
// buttons; presets that a typed text may leave unchosen are only reached. Tab and Space stay
// the buttons' own (Space clicks the focused choice).
class ChoiceGroup : public QObject {
    Q_OBJECT

public:
    enum class Arrows {
        move,          // presets: the arrows move the focus only
        moveAndChoose, // one of them is always chosen: the arrows choose too
    };

    // The choices in the order the arrows walk them; the group lives as long as `owner`.
    ChoiceGroup(std::vector<QAbstractButton*> choices, Arrows arrows, QObject* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(std::size_t from, int direction);

    std::vector<QPointer<QAbstractButton>> m_choices;
    Arrows m_arrows;
};

} // namespace quarry
