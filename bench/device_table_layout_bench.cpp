// The device list's layout at 1,000 and 1,000,000 rows: a row inserted at the top, one removed,
// the view made shorter, the model reset. Each is timed from the model's change until its events
// are handled (the layout Qt posts, the paint), with the rows the view asked the model for
// meanwhile. Qt's own list view set up as the device list was ("Qt's list") stands beside the
// list of uniform rows the device list is now. No window model and no network: the rows are
// numbers, so that what is timed is the view. Ends with exit 1 when the uniform list asks for
// more rows at a million than at a thousand, or a step shows other rows than expected.
#include "app/views/controls/uniform_row_list_view.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "support/timed_application.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRowHeight = 30;
constexpr int kRounds = 5;

// Numbered rows that count the indexes and data the view asks for.
class CountedRows : public QAbstractListModel {
public:
    explicit CountedRows(int rows) : m_rows(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_rows;
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        ++asked;
        return QAbstractListModel::index(row, column, parent);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        ++asked;
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }

    void insertFirst() {
        beginInsertRows({}, 0, 0);
        ++m_rows;
        endInsertRows();
    }
    void removeFirst() {
        beginRemoveRows({}, 0, 0);
        --m_rows;
        endRemoveRows();
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }

    mutable long asked = 0;

private:
    int m_rows;
};

class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->drawText(option.rect, Qt::AlignVCenter, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, kRowHeight};
    }
};

// The device list's settings before it placed its rows itself.
std::unique_ptr<QListView> qtsList() {
    auto view = std::make_unique<QListView>();
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

std::unique_ptr<QListView> uniformList() {
    return std::make_unique<quarry::UniformRowListView>(kRowHeight);
}

struct Figure {
    double longestMs = 0;
    long rowsAsked = 0;
};

struct Step {
    const char* name;
    std::function<void(CountedRows&, QListView&)> change;
};

const Step kSteps[] = {
    {"a row inserted at the top", [](CountedRows& rows, QListView&) { rows.insertFirst(); }},
    {"a row removed at the top", [](CountedRows& rows, QListView&) { rows.removeFirst(); }},
    {"the view made shorter",
     [](CountedRows&, QListView& view) { view.resize(view.width(), view.height() - 10); }},
    {"the view made taller",
     [](CountedRows&, QListView& view) { view.resize(view.width(), view.height() + 10); }},
    {"the model reset", [](CountedRows& rows, QListView&) { rows.reset(); }},
};

// One step, several times over a shown list scrolled half way; the longest round. Returns
// nothing when the list does not end scrolled where it was with the row count it should show.
std::optional<Figure> measure(std::unique_ptr<QListView> (*make)(), int rowCount,
                              const Step& step) {
    CountedRows rows(rowCount);
    std::unique_ptr<QListView> view = make();
    view->setModel(&rows);
    view->setItemDelegate(new NumberDelegate(view.get()));
    // No current row, which the removal of the first row would scroll into view.
    view->setFocusPolicy(Qt::NoFocus);
    view->resize(1000, 700);
    view->show();
    QApplication::processEvents();
    view->verticalScrollBar()->setValue(rowCount * kRowHeight / 2);
    QApplication::processEvents();
    const int scrolled = view->verticalScrollBar()->value();
    Figure figure;
    for (int round = 0; round < kRounds; ++round) {
        rows.asked = 0;
        const double ms = bench::timed([&] { step.change(rows, *view); });
        figure.longestMs = std::max(figure.longestMs, ms);
        figure.rowsAsked = std::max(figure.rowsAsked, rows.asked);
    }
    const int expectedMaximum = rows.rowCount() * kRowHeight - view->viewport()->height();
    if (view->verticalScrollBar()->value() != scrolled ||
        view->verticalScrollBar()->maximum() != expectedMaximum) {
        std::fprintf(stderr, "%s at %d rows: scrolled to %d of %d, expected %d of %d\n", step.name,
                     rowCount, view->verticalScrollBar()->value(),
                     view->verticalScrollBar()->maximum(), scrolled, expectedMaximum);
        return std::nullopt;
    }
    return figure;
}

} // namespace

int main(int argc, char** argv) {
    quarry::useOffscreenRendering();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    bool failed = false;
    std::printf("%-28s %-16s %10s %12s %12s\n", "step", "view", "rows", "longest ms", "rows asked");
    for (const Step& step : kSteps) {
        long uniformAskedAtFewest = 0;
        for (const int rowCount : {1'000, 1'000'000}) {
            for (const auto& [name, make] :
                 {std::pair{"Qt's list", &qtsList}, std::pair{"uniform rows", &uniformList}}) {
                const auto figure = measure(make, rowCount, step);
                if (!figure) {
                    failed = true;
                    continue;
                }
                std::printf("%-28s %-16s %10d %12.2f %12ld\n", step.name, name, rowCount,
                            figure->longestMs, figure->rowsAsked);
                if (make != &uniformList) {
                    continue;
                }
                if (rowCount == 1'000) {
                    uniformAskedAtFewest = figure->rowsAsked;
                } else if (figure->rowsAsked > uniformAskedAtFewest) {
                    std::fprintf(stderr,
                                 "%s: the uniform list asked for %ld rows at %d, %ld at "
                                 "1,000: its layout works per row\n",
                                 step.name, figure->rowsAsked, rowCount, uniformAskedAtFewest);
                    failed = true;
                }
            }
        }
    }
    return failed ? 1 : 0;
}
