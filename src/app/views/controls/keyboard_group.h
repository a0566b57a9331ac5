#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QKeyEvent;

namespace quarry {

// The keyboard of the buttons of a pane (the sidebar's rows, the inspector's actions, the top
// bar's buttons): an arrow key moves the focus to the nearest item in its direction, Space or
// Return presses the item that has it. The pane is one stop of the Tab chain, on the item last
// reached, or each item is a stop of its own. Items are made and dropped as the pane rebuilds:
// an item that goes while it has the focus hands it to the item that takes its place.
class KeyboardGroup : public QObject {
    Q_OBJECT

public:
    enum class TabStops {
        one,  // Tab reaches the item last reached; the arrows reach the others
        each, // Tab reaches every item
    };

    // The items follow `chainAfter` in the Tab chain, when it is given, one after the other and
    // nothing else between them; without it, items that are stops are put in their order and
    // the pane's other stops stay where they are.
    KeyboardGroup(TabStops stops, QWidget* chainAfter, QObject* owner);

    // The items in Tab order. Call it again whenever the pane has made or dropped items, before
    // dropping the old ones.
    void setItems(const std::vector<QAbstractButton*>& items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* itemOf(QObject* watched) const;
    QAbstractButton* successorOf(const QAbstractButton* gone, std::size_t index) const;
    QAbstractButton* nearest(const QAbstractButton* from, int key) const;
    bool handleKey(QAbstractButton* item, const QKeyEvent& key);
    void reach(QAbstractButton* item, Qt::FocusReason reason);
    void placeInTabChain();
    void placeTabStops();

    TabStops m_stops;
    QPointer<QWidget> m_chainAfter;
    std::vector<QPointer<QAbstractButton>> m_items;
    QPointer<QAbstractButton> m_current;
};

} // namespace quarry
