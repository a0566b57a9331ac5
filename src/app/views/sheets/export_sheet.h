#pragma once

#include <QWidget>

#include <vector>

namespace quarry {

class AppModel;
class ChoiceChip;
class FormatRow;

// The export sheet: one of four formats and the scope (the rows the list shows, or every alive
// device), then a copy to the clipboard or a save to a file. The choices live in the model for
// the run; the model renders, copies or saves and closes the sheet on success. 440 points wide.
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshFormat();
    void refreshScope();

    AppModel& m_model;
    std::vector<FormatRow*> m_rows;
    ChoiceChip* m_visible = nullptr;
    ChoiceChip* m_all = nullptr;
};

} // namespace quarry
