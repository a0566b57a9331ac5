#pragma once

#include <QWidget>

class QLineEdit;

namespace quarry {

class SymbolButton;

// The live search box of the top bar, 200 px wide where the bar has room (it gives way to the
// other controls where not): a magnifier (accent while focused), the text field and, while
// there is text, a clear button. Every keystroke reports the text;
// Escape empties it and gives up the focus; the clear button empties it and keeps the focus.
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);
    // Shows `text` unless it is already shown (the cursor stays where it is).
    void setText(const QString& text);
    QString text() const;
    QLineEdit* edit() const { return m_edit; }
    SymbolButton* clearButton() const { return m_clear; }
    bool isFocused() const { return m_focused; }
    void takeFocus();
    void setPlaceholder(const QString& text);
    QSize sizeHint() const override;

signals:
    void textEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setFocused(bool focused);
    void showClearButtonForText();

    QLineEdit* m_edit;
    SymbolButton* m_clear;
    bool m_focused = false;
};

} // namespace quarry
