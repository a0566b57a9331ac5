#pragma once

#include <QWidget>

#include <vector>

namespace quarry {

class AppModel;
class ChoiceChip;
class FormatRow;
class TextButton;

// The export sheet: one of four formats and the scope (the rows the list shows, or every alive
// device), then a copy to the clipboard or a save to a file. The choices live in the model for
// the run; the model renders, copies or saves and closes the sheet on success, Copy and Save
// greyed while it does. 440 points wide.
// From the keyboard: Tab goes through the formats, the scopes and Copy, the arrows choose within
// the formats or the scopes, Space chooses or copies, Return saves and Escape cancels.
class ExportSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 440;

    explicit ExportSheet(AppModel& model, QWidget* parent = nullptr);

    // For tests, in the sheet's order.
    const std::vector<FormatRow*>& formatRows() const { return m_rows; }
    ChoiceChip* visibleChip() const { return m_visible; }
    ChoiceChip* allChip() const { return m_all; }
    TextButton* copyButton() const { return m_copy; }
    TextButton* saveButton() const { return m_save; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshFormat();
    void refreshScope();
    // Copy and Save wait while an export is being made.
    void refreshButtons();

    AppModel& m_model;
    std::vector<FormatRow*> m_rows;
    ChoiceChip* m_visible = nullptr;
    ChoiceChip* m_all = nullptr;
    TextButton* m_copy = nullptr;
    TextButton* m_save = nullptr;
};

} // namespace quarry
