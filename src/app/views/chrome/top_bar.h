#pragma once

#include <QWidget>

#include "app/views/chrome/network_choices.h"

class QMenu;

namespace quarry {

class AppModel;
class CommitField;
class IconButton;
class ImportedTargetsChip;
class NetworkMenuButton;
class ProfilePicker;
class PulsingDot;
class SearchField;
class SubnetCalculatorPopover;
class TextButton;

// The 44 px strip across the top of the window: sidebar toggle, network menu, range field (or
// the imported list in its place), favourite star, Scan or Stop, profile picker, tools menu
// with the subnet calculator, search field and inspector toggle. Everything it shows is read
// from the model; everything it does is a model operation.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(AppModel& model, InterfaceSource interfaces = systemInterfaces(),
                    QWidget* parent = nullptr);

    // The parts, for the window and for tests.
    IconButton* sidebarToggle() const { return m_sidebarToggle; }
    NetworkMenuButton* networkButton() const { return m_networkButton; }
    CommitField* rangeField() const { return m_rangeField; }
    ImportedTargetsChip* importedChip() const { return m_importedChip; }
    IconButton* starButton() const { return m_star; }
    TextButton* scanButton() const { return m_scanButton; }
    PulsingDot* stopDot() const { return m_stopDot; }
    ProfilePicker* profilePicker() const { return m_profilePicker; }
    IconButton* toolsButton() const { return m_toolsButton; }
    SearchField* searchField() const { return m_searchField; }
    IconButton* inspectorToggle() const { return m_inspectorToggle; }
    SubnetCalculatorPopover* subnetCalculator() const { return m_calculator; }

    // The menus as they would open now (rebuilt from the model each time they open).
    QMenu* networkMenu();
    QMenu* toolsMenu();

signals:
    // A scan disabled the range field while it held the keyboard focus: the keys belong where
    // its results arrive, not in the next field along.
    void rangeFocusReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reachButtonsFromKeyboard();
    void buildNetworkMenu();
    void buildToolsMenu();
    void openSubnetCalculator();
    void followRange();
    void followImportedTargets();
    void followRunState();
    void followStar();
    void placeStopDot();
    void scanOrStop();
    void submitRange();
    bool isScanning() const;
    // The range the field stands for: what is typed there, handed over or not.
    std::string enteredRange() const;

    AppModel& m_model;
    InterfaceSource m_interfaces;
    IconButton* m_sidebarToggle;
    NetworkMenuButton* m_networkButton;
    QMenu* m_networkMenu;
    CommitField* m_rangeField;
    ImportedTargetsChip* m_importedChip;
    IconButton* m_star;
    TextButton* m_scanButton;
    PulsingDot* m_stopDot;
    ProfilePicker* m_profilePicker;
    IconButton* m_toolsButton;
    QMenu* m_toolsMenu;
    SearchField* m_searchField;
    IconButton* m_inspectorToggle;
    SubnetCalculatorPopover* m_calculator;
};

} // namespace quarry
