#pragma once

#include "app/views/chrome/chrome_popover.h"

#include <string>

namespace quarry {

class CommitField;
class TextButton;

// The subnet calculator under the top bar's tools button: a CIDR field (committed on Return or
// when it loses focus, kept in the model between openings) and the block's network,
// broadcast, host range, usable count, netmask and wildcard, with a button that makes the
// block the scan range. Invalid input only changes the message shown. It opens with the keys in
// the field; Tab goes to the button, which Space presses.
class SubnetCalculatorPopover : public ChromePopover {
    Q_OBJECT
public:
    SubnetCalculatorPopover(AppModel& model, QWidget* anchor);

    CommitField* inputField() const { return m_input; }
    // Present only while the input is a valid block.
    TextButton* useAsRangeButton() const { return m_rows.empty() ? nullptr : m_useAsRange; }
    // The shown rows as label and value, in order; empty without a valid block.
    std::vector<std::pair<QString, QString>> rows() const { return m_rows; }
    // The prompt or the invalid-input text; empty while rows show.
    QString message() const { return m_message; }

protected:
    void aboutToPresent() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeActionRow();
    void rebuildResult();
    void useAsRange(const std::string& cidr);
    void followRunState();

    CommitField* m_input;
    QWidget* m_result = nullptr;
    QWidget* m_actions = nullptr;
    TextButton* m_useAsRange = nullptr;
    // The block the button hands on: the input trimmed, as typed.
    std::string m_cidr;
    std::vector<std::pair<QString, QString>> m_rows;
    QString m_message;
};

} // namespace quarry
