#include "app/views/controls/commit_field.h"
#include "app/views/controls/outside_text.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace quarry {
namespace {

// A window with the field under test and another field to move the focus to.
class CommitFieldTest : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        field = new CommitField(QStringLiteral("old"), QStringLiteral("Nom"));
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        commits = std::make_unique<QSignalSpy>(field, &CommitField::committed);
        submits = std::make_unique<QSignalSpy>(field, &CommitField::submitted);
    }

    void focusField() {
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(field->hasFocus());
    }
    void focusElsewhere() {
        other->setFocus(Qt::MouseFocusReason);
        ASSERT_FALSE(field->hasFocus());
    }
    void type(const QString& text) {
        focusField();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // The border's fade has come to its end, however long its frames take to come.
    bool fadeEnds() const {
        const auto* fade = field->findChild<QVariantAnimation*>(QStringLiteral("focusFade"));
        return fade != nullptr &&
               QTest::qWaitFor([fade] { return fade->state() == QAbstractAnimation::Stopped; },
                               10000);
    }
    QStringList texts(const QSignalSpy& spy) const {
        QStringList result;
        for (const auto& arguments : spy) {
            result << arguments.at(0).toString();
        }
        return result;
    }

    QWidget window;
    CommitField* field = nullptr;
    QLineEdit* other = nullptr;
    std::unique_ptr<QSignalSpy> commits;
    std::unique_ptr<QSignalSpy> submits;
};

TEST_F(CommitFieldTest, ReturnCommitsThenSubmitsOnce) {
    type(QStringLiteral("new"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(texts(*commits), QStringList{QStringLiteral("new")});
    EXPECT_EQ(texts(*submits), QStringList{QStringLiteral("new")});
    // The owner accepts: leaving the field has nothing more to commit.
    field->setValue(QStringLiteral("new"));
    focusElsewhere();
    EXPECT_EQ(commits->count(), 1);
    EXPECT_EQ(submits->count(), 1);
}

TEST_F(CommitFieldTest, LeavingWithAChangedTextCommitsWithoutSubmitting) {
    type(QStringLiteral("typed"));
    focusElsewhere();
    EXPECT_EQ(texts(*commits), QStringList{QStringLiteral("typed")});
    EXPECT_EQ(submits->count(), 0);
}

TEST_F(CommitFieldTest, VisitingWithoutTypingCommitsNothing) {
    focusField();
    focusElsewhere();
    EXPECT_EQ(commits->count(), 0);
}

TEST_F(CommitFieldTest, ARejectedTextStaysAndIsCommittedAtEveryLeave) {
    type(QStringLiteral("rejected"));
    focusElsewhere();
    field->setValue(QStringLiteral("old")); // the owner keeps its value
    EXPECT_EQ(field->text(), QStringLiteral("rejected"));
    focusField();
    focusElsewhere();
    EXPECT_EQ(texts(*commits),
              (QStringList{QStringLiteral("rejected"), QStringLiteral("rejected")}));
}

TEST_F(CommitFieldTest, ANewValueWaitsWhileTheUserTypes) {
    type(QStringLiteral("mine"));
    field->setValue(QStringLiteral("theirs"));
    EXPECT_EQ(field->text(), QStringLiteral("mine"));
    focusElsewhere();
    EXPECT_EQ(texts(*commits), QStringList{QStringLiteral("mine")});
}

TEST_F(CommitFieldTest, TypingTheNewValueCommitsNothingOnLeave) {
    type(QStringLiteral("theirs"));
    field->setValue(QStringLiteral("theirs"));
    focusElsewhere();
    EXPECT_EQ(commits->count(), 0);
}

// A text handed over is no longer an edit: a value that comes after it shows, also while the
// field keeps the focus, as a document's range that lands after a command took the typed one.
TEST_F(CommitFieldTest, AValueAfterTheTextWasHandedOverShowsAtOnce) {
    // The owner takes what the field hands over.
    QObject::connect(field, &CommitField::committed, field, &CommitField::setValue);
    const std::vector<std::pair<const char*, std::function<void()>>> handOvers{
        {"commit()", [this] { field->commit(); }},
        {"Return", [this] { QTest::keyClick(field, Qt::Key_Return); }},
    };
    for (const auto& [name, handOver] : handOvers) {
        SCOPED_TRACE(name);
        type(QStringLiteral("typed"));
        handOver();
        ASSERT_EQ(field->value(), QStringLiteral("typed"));
        ASSERT_TRUE(field->hasFocus());
        field->setValue(QStringLiteral("theirs"));
        EXPECT_EQ(field->text(), QStringLiteral("theirs"));
        const qsizetype handed = commits->count();
        focusElsewhere();
        EXPECT_EQ(commits->count(), handed);
    }
}

// A document opened while the field holds the focus shows its value there, and leaving the field
// keeps that value.
TEST_F(CommitFieldTest, ANewValueShowsAtOnceUnlessTheUserTyped) {
    const std::vector<std::pair<const char*, std::function<void()>>> places{
        {"unfocused", [this] { focusElsewhere(); }},
        {"focused, nothing typed", [this] { focusField(); }},
    };
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        place();
        field->setValue(QString::fromUtf8(name));
        EXPECT_EQ(field->text(), QString::fromUtf8(name));
        focusElsewhere();
        EXPECT_EQ(commits->count(), 0);
    }
}

// A value longer than a line edit holds shows its start; until the user changes it, the field
// stands for the whole value.
TEST_F(CommitFieldTest, AValueLongerThanTheFieldHoldsIsHandedOverWhole) {
    QString huge;
    while (huge.size() <= field->maxLength()) {
        huge += QStringLiteral("10.0.0.1, ");
    }
    focusField();
    field->setValue(huge);
    EXPECT_EQ(field->text(), shownText(huge));
    focusElsewhere();
    focusField();
    EXPECT_EQ(commits->count(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    // Compared whole, without printing the whole value on failure.
    EXPECT_TRUE(texts(*commits) == QStringList{huge});
    EXPECT_TRUE(texts(*submits) == QStringList{huge});

    // What the user types replaces it.
    type(QStringLiteral("10.9.0.0/24"));
    focusElsewhere();
    EXPECT_TRUE(texts(*commits) == (QStringList{huge, QStringLiteral("10.9.0.0/24")}));
}

TEST_F(CommitFieldTest, ReturnOnAnEmptyFieldCommitsTheEmptyText) {
    focusField();
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(texts(*commits), QStringList{QString()});
    EXPECT_EQ(texts(*submits), QStringList{QString()});
}

// Its own context menu takes the focus for a moment; that is not the end of the edit.
TEST_F(CommitFieldTest, APopupDoesNotEndTheEdit) {
    type(QStringLiteral("half"));
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(field, &popup);
    EXPECT_EQ(commits->count(), 0);
}

// Focus given and taken back within one frame leaves the border at rest, not accent-coloured.
TEST_F(CommitFieldTest, AFocusThatEndsAtOnceLeavesTheBorderAtRest) {
    field->resize(200, 28);
    // The window may have handed the field its focus when it became active: the border at rest
    // is the one after that focus has gone and its fade has ended.
    focusElsewhere();
    ASSERT_TRUE(fadeEnds());
    const QColor rest = field->grab().toImage().pixelColor(100, 0);
    focusField();
    focusElsewhere();
    ASSERT_TRUE(fadeEnds());
    EXPECT_EQ(field->grab().toImage().pixelColor(100, 0), rest);
}

TEST_F(CommitFieldTest, ShownAgainItStartsFromTheValue) {
    type(QStringLiteral("draft"));
    focusElsewhere();
    field->hide();
    field->show();
    EXPECT_EQ(field->text(), QStringLiteral("old"));
}

// A field that is not being edited shows the start of a text longer than itself: the first
// address of a range, the first port of a list.
TEST_F(CommitFieldTest, ATextNotBeingEditedShowsItsStart) {
    const QString longText = QStringLiteral("22, 80, 443, 445, 548, 3389, 5900, 8080, 8443, 9100, "
                                            "62078, 1-1024, 8000-8100");
    field->setFixedWidth(120);
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Case> cases{
        {"shown",
         [&] {
             field->hide();
             field->setValue(longText);
             field->show();
         }},
        {"new value while unfocused", [&] { field->setValue(longText + QStringLiteral(", 1")); }},
        {"left after typing",
         [&] {
             type(longText + QStringLiteral(", 2"));
             focusElsewhere();
         }},
        {"Return",
         [&] {
             type(longText + QStringLiteral(", 3"));
             QTest::keyClick(field, Qt::Key_Return);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(field->cursorPosition(), 0);
    }
}

} // namespace
} // namespace quarry
