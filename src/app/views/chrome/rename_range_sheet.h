#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "core/model/persisted_store.h"

class QLineEdit;
class QPushButton;

namespace quarry {

class AppModel;

// The small sheet that names a favourite range: its range, a name field filled with the
// current name, Cancel (Escape) and Save (Return). Saving hands the text exactly as typed to
// `onCommit` and closes; cancelling closes without a call. It changes no model state itself.
class RenameRangeSheet : public QDialog {
    Q_OBJECT
public:
    using Commit = std::function<void(const std::optional<std::string>& name)>;

    RenameRangeSheet(SavedRange range, Commit onCommit, QWidget* parent = nullptr);

    const SavedRange& range() const { return m_range; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

    // The sheet for the model's favourite being renamed, window-modal over `window`: saving
    // renames the favourite, and closing the sheet either way clears the model's item. Nothing
    // when no favourite is being renamed. The caller opens it (open()).
    static RenameRangeSheet* forModel(AppModel& model, QWidget* window);

private:
    void save();

    SavedRange m_range;
    Commit m_onCommit;
    QLineEdit* m_name;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace quarry
