#pragma once

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;

namespace quarry {

class AppModel;
class ChoiceChip;
class CommitField;
class TextButton;

// The port-scan sheet: how many devices will be probed, three port presets and a port-list
// field with the count of ports it names, the banner choice, and Start. A list that does not
// read is never started: Start then shows the error line and the sheet stays open. 420 points
// wide. It opens with the keys in the field, its list selected; Tab commits the field and goes
// on to the banner box, then round by the presets (the arrows walk them, Space takes one).
class PortScanSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 420;

    struct Preset {
        QString title;
        QString ports;
    };
    // Common, Web and 1–1024, in the current language.
    static std::vector<Preset> presets();

    explicit PortScanSheet(AppModel& model, QWidget* parent = nullptr);

    // The refusal shown after Start, if any.
    const std::optional<QString>& error() const { return m_error; }

    // For tests.
    const std::vector<ChoiceChip*>& presetChips() const { return m_chips; }
    CommitField* portField() const { return m_field; }
    QLabel* hintLine() const { return m_hint; }
    QCheckBox* bannerBox() const { return m_banners; }
    TextButton* startButton() const { return m_start; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void setError(std::optional<QString> error);
    void refresh();

    AppModel& m_model;
    std::optional<QString> m_error;
    QLabel* m_subtitle = nullptr;
    std::vector<ChoiceChip*> m_chips;
    CommitField* m_field = nullptr;
    QLabel* m_hint = nullptr;
    QCheckBox* m_banners = nullptr;
    TextButton* m_start = nullptr;
};

} // namespace quarry
