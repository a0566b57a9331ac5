#pragma once

#include <QLabel>
#include <QStringList>

#include <array>

namespace quarry {

// A plain-text label that wraps its text into the width it is given (at word boundaries, or
// anywhere in a word longer than the width) and shows at most `maxLines` lines, the last one
// ending in "…" when text is left over; 0 shows every line. Line breaks and tabs in the text
// read as spaces, so outside text (names, banners, titles) can never grow it past its limit or
// make the pane wider than it is.
class LineLimitedLabel : public QLabel {
    Q_OBJECT

public:
    explicit LineLimitedLabel(const QString& text = {}, int maxLines = 0,
                              QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    void setMaxLines(int maxLines);
    int maxLines() const { return m_maxLines; }
    // Lets the user select (and copy) the text.
    void setSelectable(bool selectable);

    // The lines of `text` in `font` within `width`, the last one elided past `maxLines`.
    static QStringList lines(const QString& text, const QFont& font, int width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int textHeight(const QString& shown) const;
    int linesHeight(int textWidth) const;
    int horizontalExtra() const;
    int verticalExtra() const;
    void refreshShownText();
    void forgetHeights();

    QString m_fullText;
    int m_maxLines;

    // Nested layouts ask the same widths again and again while a page is laid out, and each
    // answer shapes the whole text: the last few answers are kept until the text, its limit,
    // its font or its selectability changes.
    struct KnownHeight {
        int textWidth = -1;
        bool selectable = false;
        int height = 0;
    };
    mutable std::array<KnownHeight, 4> m_knownHeights{};
    mutable std::size_t m_nextKnownHeight = 0;
};

} // namespace quarry
