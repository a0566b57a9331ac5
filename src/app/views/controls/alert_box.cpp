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

int advance(const QFontMetricsF& metrics, const QString& text) {
    return int(std::ceil(metrics.horizontalAdvance(text)));
}

// The longest start of `word`, in whole characters, that fits in `width`; at least one
// character, so that a line always moves on.
qsizetype fittingPrefix(const QString& word, const QFontMetricsF& metrics, int width) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    qsizetype fits = characters.toNextBoundary();
    for (qsizetype next = characters.toNextBoundary(); next > 0 && next <= word.size();
         next = characters.toNextBoundary()) {
        if (advance(metrics, word.left(next)) > width) {
            break;
        }
        fits = next;
    }
    return std::max<qsizetype>(fits, 1);
}

// A word too wide for a line fills lines of its own, cut where each one is full.
void appendCutWord(QString word, const QFontMetricsF& metrics, int width, QStringList& lines) {
    while (advance(metrics, word) > width) {
        const qsizetype fits = fittingPrefix(word, metrics, width);
        lines << word.left(fits);
        word.remove(0, fits);
    }
    lines << word;
}

QStringList paragraphLines(const QString& paragraph, const QFontMetricsF& metrics, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : paragraph.split(kBreak)) {
        const QString longer = line.isEmpty() ? word : line + kBreak + word;
        if (advance(metrics, longer) <= width) {
            line = longer;
            continue;
        }
        if (!line.isEmpty()) {
            lines << line;
        }
        line.clear();
        if (advance(metrics, word) <= width) {
            line = word;
            continue;
        }
        appendCutWord(word, metrics, width, lines);
        line = lines.takeLast();
    }
    lines << line;
    return lines;
}

int widestWord(const QString& text, const QFontMetricsF& metrics) {
    int widest = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        for (const QString& word : paragraph.split(kBreak)) {
            widest = std::max(widest, advance(metrics, word));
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
