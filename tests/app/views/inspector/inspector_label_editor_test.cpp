// The inspector's name field on the real widget: it holds as many characters as a label may
// have, counted as labels count them, never splits one, and never stores a name the user did
// not see whole.
#include "inspector_fixture.h"

#include "app/model/labels/host_labels.h"
#include "app/views/controls/commit_field.h"
#include "app/views/inspector/inspector_detail_page.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/inspector/label_field_insertion.h"
#include "core/model/persisted_store.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace quarry::testing {
namespace {

constexpr auto kA = "10.0.0.5";

QString times(int count, const QString& text) {
    return text.repeated(count);
}

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");                    // U+1F600
const QString kThumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // skin tone
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");     // two letters
const QString kAccented = QString::fromUtf8("e\xCC\x81"); // e and a combining accent

class LabelField : public InspectorTest {
protected:
    InspectorLabelEditor& editor() { return *view().detailPage()->labelEditor(); }
    CommitField& field() { return *editor().field(); }

    // The device listed and inspected, its name field holding the keyboard focus.
    void inspect() {
        addHosts({aliveHost(kA)});
        select({listed(kA).id});
        field().setFocus(Qt::MouseFocusReason);
        settle();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&field(), key, modifiers);
        settle();
    }
};

// What is typed or pasted keeps to the bound, in characters: a pasted text is cut where a
// character a reader sees as one ends, and what the field shows is what Return stores.
TEST_F(LabelField, HoldsTheBoundInCharactersAndNeverSplitsOne) {
    const QString letters(static_cast<qsizetype>(HostLabels::maxLabelCharacters) - 1, u'x');
    struct Case {
        const char* name;
        QString before;
        int cursor;
        QString pasted;
        QString shown;
    };
    const Case cases[] = {
        {"1,000 emoji", {}, 0, times(1'000, kEmoji), times(1'000, kEmoji)},
        {"1,200 emoji", {}, 0, times(1'200, kEmoji), times(1'000, kEmoji)},
        {"999 letters and an emoji", {}, 0, letters + kEmoji, letters + kEmoji},
        {"999 letters and an emoji with its skin tone", {}, 0, letters + kThumbsUp, letters},
        {"999 letters and a flag", {}, 0, letters + kFlag, letters},
        {"999 letters and an accented letter of two", {}, 0, letters + kAccented, letters},
        {"an emoji typed into a full field", letters + u'x', 3, kEmoji, letters + u'x'},
        {"a paste inside the text keeps what follows", letters.first(997), 3,
         kAccented + kEmoji + kFlag,
         letters.first(3) + kAccented + kEmoji + letters.sliced(3, 994)},
    };
    inspect();
    for (const auto& c : cases) {
        field().selectAll();
        field().insert(c.before);
        field().setCursorPosition(c.cursor);
        field().insert(c.pasted);
        EXPECT_EQ(field().text().toStdString(), c.shown.toStdString()) << c.name;
        press(Qt::Key_Return);
        EXPECT_EQ(labelOf(kA), c.shown.toStdString()) << c.name;
        field().setFocus(Qt::MouseFocusReason);
        settle();
    }
}

// A paste that does not fit whole is cut before it reaches the field, so that Ctrl+Z takes it
// back like any paste; the footnote says why it was cut, or why nothing was added, until the
// next change.
TEST_F(LabelField, APasteThatDoesNotFitIsUndoneWholeAndSaysWhy) {
    const QString letters(static_cast<qsizetype>(HostLabels::maxLabelCharacters) - 1, u'x');
    struct Case {
        const char* name;
        QString before;
        QString pasted;
        QString shown;
        const char* note;
    };
    const Case cases[] = {
        {"1,005 letters after q", "q", QString(1'005, u'x'), "q" + letters, "Text cut to fit"},
        {"1,000 emoji after q", "q", times(1'000, kEmoji), "q" + times(999, kEmoji),
         "Text cut to fit"},
        {"999 letters and an emoji after q", "q", letters + kEmoji, "q" + letters,
         "Text cut to fit"},
        {"a flag into a full field", letters + u'x', kFlag, letters + u'x', "Nothing added"},
    };
    // Both ways a paste comes from the keyboard: the key and the field's own menu.
    const std::vector<std::pair<const char*, std::function<void()>>> pastes = {
        {"Ctrl+V", [this] { QTest::keyClick(&field(), Qt::Key_V, Qt::ControlModifier); }},
        {"menu",
         [this] {
             QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                       field().mapToGlobal(QPoint(4, 4)));
             QApplication::sendEvent(&field(), &request);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* paste = LabelFieldInsertion::pasteAction(*menu);
             ASSERT_NE(paste, nullptr);
             paste->trigger();
             menu->close();
         }},
    };
    inspect();
    const QString addressNote = editor().footnote();
    for (const auto& [way, paste] : pastes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way) + ", " + c.name);
            field().setFocus(Qt::MouseFocusReason);
            field().selectAll();
            field().insert(c.before);
            QGuiApplication::clipboard()->setText(c.pasted);
            paste();
            settle();
            EXPECT_EQ(field().text().toStdString(), c.shown.toStdString());
            EXPECT_TRUE(editor().footnote().startsWith(QString::fromUtf8(c.note)))
                << editor().footnote().toStdString();
            if (c.shown != c.before) {
                press(Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(field().text().toStdString(), c.before.toStdString());
                EXPECT_EQ(editor().footnote(), addressNote);
            }
        }
    }
}

// A stored name is shown whole, also one longer than the bound (a preferences file may hold
// one); moving in it and Return store nothing, and only a change is stored.
TEST_F(LabelField, AStoredNameIsStoredAgainOnlyWhenChanged) {
    const QString overBound(1'500, u'n');
    struct Case {
        const char* name;
        QString stored;
        std::vector<Qt::Key> keys;
        QString storedAfter;
    };
    const Case cases[] = {
        {"1,000 emoji, Return", times(1'000, kEmoji), {Qt::Key_Return}, times(1'000, kEmoji)},
        {"1,000 emoji, End and Return",
         times(1'000, kEmoji),
         {Qt::Key_End, Qt::Key_Return},
         times(1'000, kEmoji)},
        {"1,000 emoji, Backspace and Return",
         times(1'000, kEmoji),
         {Qt::Key_End, Qt::Key_Backspace, Qt::Key_Return},
         times(999, kEmoji)},
        {"500 flags, Home and Return",
         times(500, kFlag),
         {Qt::Key_Home, Qt::Key_Return},
         times(500, kFlag)},
        {"over the bound, Return", overBound, {Qt::Key_Return}, overBound},
        {"over the bound, End and Return", overBound, {Qt::Key_End, Qt::Key_Return}, overBound},
        {"over the bound, Backspace and Return",
         overBound,
         {Qt::Key_End, Qt::Key_Backspace, Qt::Key_Return},
         overBound.first(static_cast<qsizetype>(HostLabels::maxLabelCharacters))},
        {"longer than a line edit holds, End and Return",
         QString(40'000, u'n'),
         {Qt::Key_End, Qt::Key_Return},
         QString(40'000, u'n')},
    };
    // A device of each case, its name stored before the window starts.
    LabelTable labels;
    std::vector<Host> hosts;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        hosts.push_back(aliveHost("10.0.1." + std::to_string(i + 1)));
        labels[hosts.back().ip] = cases[i].stored.toStdString();
    }
    PersistedStore::saveLabels(*store, labels);
    addHosts(hosts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Host host = listed(hosts[i].ip);
        select({host.id});
        // A name longer than a line edit holds shows its start only.
        const bool shownWhole = c.stored.size() < 32'767;
        if (shownWhole) {
            EXPECT_EQ(field().text().toStdString(), c.stored.toStdString())
                << c.name << ": shown whole";
        }
        field().setFocus(Qt::MouseFocusReason);
        settle();
        for (const Qt::Key key : c.keys) {
            press(key);
        }
        EXPECT_EQ(labelOf(host.ip), c.storedAfter.toStdString()) << c.name;
        if (shownWhole) {
            EXPECT_EQ(field().text().toStdString(), c.storedAfter.toStdString())
                << c.name << ": what is kept is shown";
        }
    }
}

} // namespace
} // namespace quarry::testing
