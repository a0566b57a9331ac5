// The list of uniform rows against Qt's own list view set up the same way, over the same model:
// the same pictures, scroll positions, current rows, row places and accessible children after
// every step of a user's session, whatever the height of the view.
#include "app/views/controls/uniform_row_list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "support/pending_timers.h"

namespace quarry {
namespace {

constexpr int kRowHeight = 30;

// Paints a row's text on a band that tells the row's parity and the states the view gave it.
class StateBands : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QColor band = index.row() % 2 == 0 ? QColor(40, 40, 48) : QColor(60, 60, 70);
        if (option.state.testFlag(QStyle::State_Selected)) {
            band = QColor(30, 80, 160);
        }
        painter->fillRect(option.rect, band);
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            painter->setPen(Qt::yellow);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->setPen(Qt::white);
        painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter,
                          index.data().toString() +
                              QStringLiteral(" / %1").arg(option.rect.width()));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, kRowHeight};
    }
};

void setUp(QListView& view, QAbstractItemModel& model, QAbstractItemView::SelectionMode selection) {
    view.setModel(&model);
    view.setItemDelegate(new StateBands(&view));
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.setSelectionMode(selection);
}

QStringList numbered(int first, int count) {
    QStringList rows;
    for (int n = first; n < first + count; ++n) {
        rows << QStringLiteral("row %1").arg(n);
    }
    return rows;
}

// What a user can see of a view and what its callers ask of it.
struct Seen {
    int current = -1;
    QModelIndexList selected;
    int scroll = 0;
    int scrollMaximum = 0;
    int pageStep = 0;
    int singleStep = 0;
    bool scrollBarShown = false;
    std::vector<QRect> rowRects;
    std::vector<int> rowsAtPoints;
    int accessibleChildren = 0;
    std::vector<QRect> accessibleRects;
    QImage picture;
};

// Seen with the keys, as only one window at a time has them, once the view has done what it
// put off: a click scrolls to its row only after the double-click interval, and on a loaded
// machine one view would do so a step before the other.
Seen seen(QListView& view) {
    QApplication::setActiveWindow(&view);
    view.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(testing::waitForPendingTimers(view));
    Seen what;
    what.current = view.currentIndex().row();
    what.selected = view.selectionModel()->selectedRows();
    what.scroll = view.verticalScrollBar()->value();
    what.scrollMaximum = view.verticalScrollBar()->maximum();
    what.pageStep = view.verticalScrollBar()->pageStep();
    what.singleStep = view.verticalScrollBar()->singleStep();
    what.scrollBarShown = view.verticalScrollBar()->isVisible();
    QAbstractItemModel& model = *view.model();
    for (int row = -1; row <= model.rowCount() + 1; ++row) {
        what.rowRects.push_back(view.visualRect(model.index(row, 0)));
    }
    for (const int x : {-1, 0, 7, view.viewport()->width() - 1, view.viewport()->width()}) {
        for (int y = -2; y <= view.viewport()->height() + 2; y += 7) {
            what.rowsAtPoints.push_back(view.indexAt(QPoint(x, y)).row());
        }
    }
    if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view)) {
        what.accessibleChildren = list->childCount();
        for (int child = 0; child < std::min(list->childCount(), 12); ++child) {
            what.accessibleRects.push_back(
                list->child(child)->rect().translated(-view.mapToGlobal(QPoint())));
        }
    }
    what.picture = view.viewport()->grab().toImage();
    return what;
}

void key(QListView& view, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&view, key, modifiers);
}

void wheel(QListView& view, int angle) {
    const QPointF at(20, 20);
    QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

// A step of the session: something done to each view, or to the model they share.
struct Step {
    const char* name;
    std::function<void(QListView&)> onEachView;
    std::function<void(QStringListModel&)> onModel;
};

void expectTheSame(const Seen& actual, const Seen& expected) {
    EXPECT_EQ(actual.current, expected.current);
    EXPECT_EQ(actual.selected, expected.selected);
    EXPECT_EQ(actual.scroll, expected.scroll);
    EXPECT_EQ(actual.scrollMaximum, expected.scrollMaximum);
    EXPECT_EQ(actual.pageStep, expected.pageStep);
    EXPECT_EQ(actual.singleStep, expected.singleStep);
    EXPECT_EQ(actual.scrollBarShown, expected.scrollBarShown);
    EXPECT_EQ(actual.rowRects, expected.rowRects);
    EXPECT_EQ(actual.rowsAtPoints, expected.rowsAtPoints);
    EXPECT_EQ(actual.accessibleChildren, expected.accessibleChildren);
    EXPECT_EQ(actual.accessibleRects, expected.accessibleRects);
    EXPECT_TRUE(actual.picture == expected.picture);
}

// Qt's list and the list of uniform rows, side by side over one model, through every step.
void expectTheSameSession(const std::vector<Step>& session,
                          QAbstractItemView::SelectionMode selection, int height) {
    QStringListModel model;
    QListView qts;
    UniformRowListView uniform(kRowHeight);
    for (QListView* view : {&qts, static_cast<QListView*>(&uniform)}) {
        setUp(*view, model, selection);
        view->resize(240, height);
        view->show();
    }
    for (const Step& step : session) {
        SCOPED_TRACE(step.name);
        if (step.onModel) {
            step.onModel(model);
        }
        if (step.onEachView) {
            step.onEachView(qts);
            step.onEachView(uniform);
        }
        expectTheSame(seen(uniform), seen(qts));
    }
}

TEST(UniformRowListViewTest, ShowsScrollsAndMovesAsQtsListView) {
    const auto toRows = [](QStringList rows) {
        return [rows](QStringListModel& model) { model.setStringList(rows); };
    };
    const auto insertAt = [](int row, int count) {
        return [row, count](QStringListModel& model) {
            model.insertRows(row, count);
            for (int n = 0; n < count; ++n) {
                model.setData(model.index(row + n), QStringLiteral("new %1").arg(n));
            }
        };
    };
    const auto removeAt = [](int row, int count) {
        return [row, count](QStringListModel& model) { model.removeRows(row, count); };
    };
    const std::vector<Step> session = {
        {"no rows", {}, toRows({})},
        {"fewer rows than fit", {}, toRows(numbered(0, 3))},
        {"a first key makes a current row", ([](QListView& v) { key(v, Qt::Key_Down); }), {}},
        {"more rows than fit", {}, toRows(numbered(0, 200))},
        {"page down", ([](QListView& v) { key(v, Qt::Key_PageDown); }), {}},
        {"page down again", ([](QListView& v) { key(v, Qt::Key_PageDown); }), {}},
        {"down", ([](QListView& v) { key(v, Qt::Key_Down); }), {}},
        {"left and right",
         ([](QListView& v) {
             key(v, Qt::Key_Left);
             key(v, Qt::Key_Right);
         }),
         {}},
        {"page up", ([](QListView& v) { key(v, Qt::Key_PageUp); }), {}},
        {"shift page down selects",
         ([](QListView& v) { key(v, Qt::Key_PageDown, Qt::ShiftModifier); }),
         {}},
        {"end", ([](QListView& v) { key(v, Qt::Key_End); }), {}},
        {"page down at the end", ([](QListView& v) { key(v, Qt::Key_PageDown); }), {}},
        {"page up from the end", ([](QListView& v) { key(v, Qt::Key_PageUp); }), {}},
        {"home", ([](QListView& v) { key(v, Qt::Key_Home); }), {}},
        {"page up at the top", ([](QListView& v) { key(v, Qt::Key_PageUp); }), {}},
        {"down, then up past the first row",
         ([](QListView& v) {
             key(v, Qt::Key_Down);
             key(v, Qt::Key_Up);
             key(v, Qt::Key_Up);
         }),
         {}},
        {"wheel down", ([](QListView& v) { wheel(v, -120); }), {}},
        {"wheel down more", ([](QListView& v) { wheel(v, -360); }), {}},
        {"rows come above", {}, insertAt(0, 7)},
        {"rows come below", {}, insertAt(150, 40)},
        {"rows go above", {}, removeAt(2, 5)},
        {"a click selects",
         ([](QListView& v) {
             QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(30, 50));
         }),
         {}},
        {"scrolled to the middle of a row",
         ([](QListView& v) { v.verticalScrollBar()->setValue(2'345); }),
         {}},
        {"a row brought into view from below",
         ([](QListView& v) { v.scrollTo(v.model()->index(120, 0)); }),
         {}},
        {"a row brought into view from above",
         ([](QListView& v) { v.scrollTo(v.model()->index(40, 0)); }),
         {}},
        {"a row put at the centre",
         ([](QListView& v) {
             v.scrollTo(v.model()->index(90, 0), QAbstractItemView::PositionAtCenter);
         }),
         {}},
        {"a row put at the bottom",
         ([](QListView& v) {
             v.scrollTo(v.model()->index(60, 0), QAbstractItemView::PositionAtBottom);
         }),
         {}},
        {"the current row's data changes",
         {},
         [](QStringListModel& m) { m.setData(m.index(45), QStringLiteral("renamed")); }},
        {"scrolled to the bottom", ([](QListView& v) { v.scrollToBottom(); }), {}},
        {"rows go at the end", {}, removeAt(180, 60)},
        {"narrower and shorter",
         ([](QListView& v) { v.resize(180, std::max(10, v.height() - 40)); }),
         {}},
        {"taller than the rows", ([](QListView& v) { v.resize(180, 6'000); }), {}},
        {"back to its size", ([](QListView& v) { v.resize(240, 200); }), {}},
        {"the model reset with fewer rows", {}, toRows(numbered(0, 9))},
        {"every row goes", {}, removeAt(0, 9)},
    };
    // The device list selects rows itself (Qt's selection off): keys and clicks then only move
    // Qt's current row.
    for (const auto selection :
         {QAbstractItemView::ExtendedSelection, QAbstractItemView::NoSelection}) {
        for (const int height : {20, 100, 131, 200}) {
            SCOPED_TRACE(height);
            SCOPED_TRACE(selection);
            expectTheSameSession(session, selection, height);
        }
    }
}

} // namespace
} // namespace quarry
