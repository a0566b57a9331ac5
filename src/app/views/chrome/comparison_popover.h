#pragma once

#include "app/views/chrome/chrome_popover.h"

namespace quarry {

class PlainButton;

// Above the status bar's comparison chip: the baseline's date, the new, modified and missing
// counts, and the first twelve missing devices by address, with a button that ends the
// comparison.
class ComparisonPopover : public ChromePopover {
    Q_OBJECT
public:
    ComparisonPopover(AppModel& model, QWidget* anchor);

    PlainButton* clearButton() const { return m_clear; }
    // The listed missing devices as address and descriptor, in order.
    std::vector<std::pair<QString, QString>> missingRows() const { return m_missingRows; }
    // The three figures' values, in order.
    std::vector<int> figures() const { return m_figures; }

protected:
    void aboutToPresent() override;

private:
    void rebuild();
    void clearComparison();

    PlainButton* m_clear = nullptr;
    std::vector<std::pair<QString, QString>> m_missingRows;
    std::vector<int> m_figures;
};

} // namespace quarry
