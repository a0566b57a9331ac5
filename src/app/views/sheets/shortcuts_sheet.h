#pragma once

#include <QWidget>

#include <functional>

namespace quarry {

// The keyboard-shortcuts reference card: three columns (scan, devices, window), the version, a
// tip and an OK button bound to Return. Its size follows its content.
class ShortcutsSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 262;
    static constexpr int keyWidth = 104;

    explicit ShortcutsSheet(std::function<void()> close, QWidget* parent = nullptr);

private:
    void closeSheet();

    std::function<void()> m_close;
};

} // namespace quarry
