#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app/views/sheets/help_section.h"

class QScrollArea;
class QVBoxLayout;

namespace quarry {

class HelpSectionRow;
struct HelpBlock;

// The user guide: a fixed 780 × 540 sheet with the six sections on the left and the chosen
// section's text on the right, a header with the version and a footer that leads to the
// keyboard shortcuts or closes the guide. Return closes it.
class HelpManualSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize fixedSize{780, 540};

    // `openShortcuts` runs after `close` when the shortcuts button is pressed.
    HelpManualSheet(std::function<void()> openShortcuts, std::function<void()> close,
                    HelpSection selected = HelpSection::quickStart, QWidget* parent = nullptr);

    HelpSection selected() const { return m_selected; }
    void select(HelpSection section);

    // For tests: the rows in list order, and the scroll area of the text.
    const std::vector<HelpSectionRow*>& rows() const { return m_rows; }
    QScrollArea* contentArea() const { return m_scroll; }

    // One block as the content area shows it.
    static QWidget* makeBlock(const HelpBlock& block);

private:
    QWidget* makeHeader();
    QWidget* makeSidebar();
    QWidget* makeFooter();
    void showContent();
    void closeSheet();

    std::function<void()> m_openShortcuts;
    std::function<void()> m_close;
    HelpSection m_selected;
    std::vector<HelpSectionRow*> m_rows;
    QScrollArea* m_scroll = nullptr;
};

} // namespace quarry
