#include "app/views/controls/alert_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quarry {

namespace {

// A name longer than the widest column may widen it up to this before it has to be cut.
constexpr int kWidestForOneWord = 560;

// The name of the label that shows the message as it is laid out.
const QString kShownMessageName = QStringLiteral("quarrymap_alert_message");

// What Ctrl+C puts on the clipboard: the title, a blank line, the message.
QString copiedText(const QString& title, const QString& message) {
    return message.isEmpty() ? title : title + QStringLiteral("\n\n") + message;
}

// Lines end at a plain space only: a no-break space keeps a number with its unit.
constexpr QChar kBreak = u' ';

// French sets these marks after a space, yet a line never starts with one: each stays with the
// word before it, as a no-break space would keep it, while the text keeps its plain space.
bool closesOnItsWord(QChar c) {
    return c == u':' || c == u';' || c == u'!' || c == u'?' || c == u'\u00BB';
}

// Nor does a line end with an opening quote: it stays with the word after it.
bool opensOnItsWord(QChar c) {
    return c == u'\u00AB';
}

// The words of `paragraph` between the spaces where a line may end; a run keeps the spaces
// that hold a mark to its word.
QStringList unbreakableRuns(const QString& paragraph) {
    QStringList runs;
    for (const QString& word : paragraph.split(kBreak)) {
        const bool joins =
            !runs.isEmpty() && ((!word.isEmpty() && closesOnItsWord(word.front())) ||
                                (!runs.back().isEmpty() && opensOnItsWord(runs.back().back())));
        if (joins) {
            runs.back() += kBreak + word;
        } else {
            runs << word;
        }
    }
    return runs;
}

// Whether a run too wide for a line may be cut before its character at `at`: not beside a
// space that holds a mark to its word, nor where the mark would start or its quote end a line.
bool mayCutBefore(const QString& run, qsizetype at) {
    const QChar before = run.at(at - 1);
    const QChar after = run.at(at);
    return before != kBreak && after != kBreak && !closesOnItsWord(after) &&
           !opensOnItsWord(before);
}

int advance(const QFontMetricsF& metrics, const QString& text) {
    return int(std::ceil(metrics.horizontalAdvance(text)));
}

// The longest start of `run`, in whole characters, that fits in `width` and ends where the run
// may be cut; when none fits, the shortest such start, so that a line always moves on; the whole
// run when it may be cut nowhere.
qsizetype fittingPrefix(const QString& run, const QFontMetricsF& metrics, int width) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
    qsizetype fits = 0;
    qsizetype shortest = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0 && next < run.size();
         next = characters.toNextBoundary()) {
        if (!mayCutBefore(run, next)) {
            continue;
        }
        if (shortest == 0) {
            shortest = next;
        }
        if (advance(metrics, run.left(next)) > width) {
            break;
        }
        fits = next;
    }
    return fits > 0 ? fits : shortest > 0 ? shortest : run.size();
}

// A run too wide for a line fills lines of its own, cut where each one is full.
void appendCutRun(QString run, const QFontMetricsF& metrics, int width, QStringList& lines) {
    while (advance(metrics, run) > width) {
        const qsizetype fits = fittingPrefix(run, metrics, width);
        if (fits >= run.size()) {
            break;
        }
        lines << run.left(fits);
        run.remove(0, fits);
    }
    lines << run;
}

QStringList paragraphLines(const QString& paragraph, const QFontMetricsF& metrics, int width) {
    QStringList lines;
    QString line;
    for (const QString& run : unbreakableRuns(paragraph)) {
        const QString longer = line.isEmpty() ? run : line + kBreak + run;
        if (advance(metrics, longer) <= width) {
            line = longer;
            continue;
        }
        if (!line.isEmpty()) {
            lines << line;
        }
        line.clear();
        if (advance(metrics, run) <= width) {
            line = run;
            continue;
        }
        appendCutRun(run, metrics, width, lines);
        line = lines.takeLast();
    }
    lines << line;
    return lines;
}

int widestWord(const QString& text, const QFontMetricsF& metrics) {
    int widest = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        for (const QString& run : unbreakableRuns(paragraph)) {
            widest = std::max(widest, advance(metrics, run));
        }
    }
    return widest;
}

int naturalWidth(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    int widest = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        widest = std::max(widest, advance(metrics, paragraph));
    }
    return widest;
}

// Shows `message` in `width`, laid out by lines(), where the box's own label would show it:
// that label keeps the text as it is, for the box's copy command, but it would wrap a file name
// at its hyphens.
void showLaidOut(QMessageBox* box, QLabel* messageLabel, const QString& message, int width) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    const int index = grid ? grid->indexOf(messageLabel) : -1;
    if (index < 0) {
        messageLabel->setFixedWidth(width);
        return;
    }
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto* shown = new QLabel(box);
    shown->setObjectName(kShownMessageName);
    shown->setTextFormat(Qt::PlainText);
    shown->setAlignment(messageLabel->alignment());
    shown->setTextInteractionFlags(messageLabel->textInteractionFlags());
    shown->setFont(messageLabel->font());
    shown->setText(AlertBox::lines(message, shown->font(), width).join(u'\n'));
    shown->setFixedWidth(width);
    messageLabel->hide();
    grid->addWidget(shown, row, column, rows, columns);
}

} // namespace

QStringList AlertBox::lines(const QString& message, const QFont& font, int width) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    for (const QString& paragraph : message.split(u'\n')) {
        lines << paragraphLines(paragraph, metrics, width);
    }
    return lines;
}

int AlertBox::messageWidth(const QString& message, const QFont& font, int atLeast) {
    const int narrowest = std::max(narrowestMessage, atLeast);
    const int widest = std::max(widestMessage, narrowest);
    const int natural = naturalWidth(message, font);
    if (natural <= widest) {
        return std::max(natural, narrowest);
    }
    // A word longer than the column: the column grows to hold it, while that stays reasonable;
    // past that, the word is cut where the widest column ends.
    return std::clamp(widestWord(message, QFontMetricsF(font)), widest,
                      std::max(kWidestForOneWord, widest));
}

QMessageBox* AlertBox::make(const QString& title, const QString& message, QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Quarrymap"), title,
                                QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A desktop theme may give the box's buttons an icon, which the other buttons of the
    // window never have: it sits against the text.
    for (QAbstractButton* button : box->buttons()) {
        button->setIcon(QIcon());
    }
    // Ctrl+C copies what the alert says, whichever of its parts has the keys.
    auto* copy = new QShortcut(QKeySequence::Copy, box);
    QObject::connect(copy, &QShortcut::activated, box, [title, message] {
        QGuiApplication::clipboard()->setText(copiedText(title, message));
    });
    auto* titleLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* messageLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (titleLabel) {
        titleLabel->setTextFormat(Qt::PlainText);
    }
    if (messageLabel) {
        // The box gives its message label the automatic format, which shows markup.
        messageLabel->setTextFormat(Qt::PlainText);
        // The box is as wide as its widest label: the message's label sets it.
        const int titleWidth =
            titleLabel ? naturalWidth(titleLabel->text(), titleLabel->font()) : 0;
        showLaidOut(box, messageLabel, message,
                    messageWidth(message, messageLabel->font(), titleWidth));
    }
    return box;
}

} // namespace quarry
