#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/model/persisted_store.h"

class QLineEdit;
class QPushButton;

namespace quarry {

// The content of the small sheet that names a favourite range: its range, a name field filled
// with the current name, Cancel and Save (the default button, so Return in the field saves).
// Saving hands the text exactly as typed to `onCommit`, then calls `close`; Cancel calls
// `close` alone. The dialog around it maps Escape to closing. It changes no model state itself.
class RenameRangeSheet : public QWidget {
    Q_OBJECT
public:
    using Commit = std::function<void(const std::optional<std::string>& name)>;

    RenameRangeSheet(SavedRange range, Commit onCommit, std::function<void()> close,
                     QWidget* parent = nullptr);

    const SavedRange& range() const { return m_range; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

private:
    void save();

    SavedRange m_range;
    Commit m_onCommit;
    std::function<void()> m_close;
    QLineEdit* m_name;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace quarry
