#pragma once

#include <memory>
#include <string>

namespace quarry {

// Shows one alert with a title, a message and an "OK" button: over the active window when
// there is one, else on its own. The real one (QMessageBox) lives with the widgets; tests record
// the alerts.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void present(const std::string& title, const std::string& message) = 0;

    // Alerts that nobody sees, for headless runs.
    static std::shared_ptr<AlertPresenter> none();
};

} // namespace quarry
