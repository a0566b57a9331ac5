#pragma once

#include <QLineEdit>
#include <QVariantAnimation>

#include <optional>

namespace quarry {

// A one-line text field that hands its text to its owner only at two moments: Return
// (committed, then submitted, with the same text), and the loss of focus with a text the user
// changed that differs from value(). The owner decides what a commit means; the field never
// changes value() itself. A new value() replaces the text unless the user has changed it since
// the value was last shown and not handed that change over yet. Out of an edit (shown, a new value,
// a commit) a text longer than the field shows its start. A value longer than a line edit holds
// (maxLength) shows its start cut as shownText cuts it; until the user changes it, the field stands
// for the whole value and hands that over.
class CommitField : public QLineEdit {
    Q_OBJECT

public:
    explicit CommitField(const QString& value = {}, const QString& placeholder = {},
                         bool monospaced = false, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    // What the field stands for: value() until the user changes the text, then the text.
    QString enteredText() const { return edited() ? text() : m_value; }
    // An equal value changes nothing; a new one shows at once unless the field has focus and
    // holds a change not handed over yet.
    void setValue(const QString& value);
    // Shows `value` from its start even over a text the user changed: for owners that load
    // the field again once an edit is over.
    void reload(const QString& value);
    // Selects the whole text with its start in view, so that typing replaces it.
    void selectAllFromStart();
    // Hands over a text the user has changed since it was last shown or handed over, keeping
    // the focus: what a command that reads the value must see.
    void commit();
    // The width it asks for; where room is short it gives way down to a few characters.
    void setPreferredWidth(int width);
    QSize sizeHint() const override;

signals:
    // Return, or focus lost (or commit()) with a changed text.
    void committed(const QString& text);
    // Return only, right after committed().
    void submitted(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The user changed the text since the value was last shown.
    bool edited() const { return text() != m_shown; }
    // The user changed the text and has not handed that text over yet: what a new value must
    // not overwrite.
    bool holdsUnhandedEdit() const { return edited() && text() != m_handed; }
    void handOver(const QString& text);
    void submit();
    void showValue();
    void animateFocus(bool focused);

    QString m_value;
    // What showValue() left in the field: the value, or its cut start where it is too long.
    QString m_shown;
    // The text last handed over since the value was last shown, if any.
    std::optional<QString> m_handed;
    int m_preferredWidth = 0;
    QVariantAnimation m_focusAnimation;
};

} // namespace quarry
