#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace quarry {

// The keys of a sheet, wherever its content is shown (in the window's dialog or on its own):
// Return and Enter run the default action and Escape the cancel action, once no focused
// control has used the key (a text field commits its text first). While dismissal is blocked,
// Escape and the window's close button do nothing.
class SheetKeys : public QObject {
    Q_OBJECT

public:
    explicit SheetKeys(QWidget* content);

    // Empty: the key is left to the window (a dialog closes on Escape).
    void setDefaultAction(std::function<void()> action);
    void setCancelAction(std::function<void()> action);
    void setDismissBlocked(bool blocked);
    bool isDismissBlocked() const { return m_blocked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QWidget* m_content;
    QPointer<QWidget> m_window;
    std::function<void()> m_default;
    std::function<void()> m_cancel;
    bool m_blocked = false;
};

} // namespace quarry
