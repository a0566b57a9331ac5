#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QSpacerItem;

namespace quarry {

class AppModel;
class LineLimitedLabel;
class RadarView;
class ScanController;
class TextButton;

// The list area while there is nothing to list: a radar, a title and a sentence on the current
// situation, the three ways to fill the list (scan, open a saved scan, import a target list), the
// local-network warning when it applies, and the keys of the main commands. It keeps no state of
// its own and follows the scan controller.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeView(AppModel& model, QWidget* parent = nullptr);

    // The sentence under the title, in the current language.
    static std::string subtitle(const ScanController& scan);
    // "Scan " and the range as typed, or "Scan list" while a target list is imported.
    static std::string scanButtonTitle(const ScanController& scan);

    TextButton& scanButton() const { return *m_scanButton; }
    TextButton& openButton() const { return *m_openButton; }
    TextButton& importButton() const { return *m_importButton; }
    QString titleText() const;
    QString subtitleText() const;
    bool showsWarning() const;

signals:
    // A run started from the Scan button while it had the keys: the button is going, and the
    // keys with it.
    void scanKeysReleased();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeButtonRow();
    QWidget* makeWarningBox();
    QWidget* makeHintRow();
    static QWidget* shortcutHint(const QString& keys, const QString& caption);
    void refresh();

    AppModel& m_model;
    RadarView* m_radar;
    QLabel* m_title;
    LineLimitedLabel* m_subtitle;
    QWidget* m_buttonRow;
    QSpacerItem* m_gapBeforeButtons;
    QSpacerItem* m_gapBeforeWarning;
    TextButton* m_scanButton;
    TextButton* m_openButton;
    TextButton* m_importButton;
    QWidget* m_warningBox;
    QLabel* m_warningLabel;
    QLabel* m_warningDetail;
    bool m_stale = false; // changed while hidden
};

} // namespace quarry
