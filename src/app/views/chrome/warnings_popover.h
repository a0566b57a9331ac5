#pragma once

#include "app/views/chrome/chrome_popover.h"

namespace quarry {

// Above the status bar's warnings chip: each warning of the run with what it means; long
// explanations wrap and grow the popover, never cut.
class WarningsPopover : public ChromePopover {
    Q_OBJECT
public:
    WarningsPopover(AppModel& model, QWidget* anchor);

    // The shown entries as label and detail, in order.
    std::vector<std::pair<QString, QString>> entries() const { return m_entries; }

protected:
    void aboutToPresent() override;

private:
    void rebuild();

    std::vector<std::pair<QString, QString>> m_entries;
};

} // namespace quarry
