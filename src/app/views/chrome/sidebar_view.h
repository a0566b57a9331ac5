#pragma once

#include <QPointer>
#include <QScrollArea>

#include <vector>

#include "app/views/chrome/network_choices.h"
#include "core/model/persisted_store.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace quarry {

class AppModel;
class BonjourServiceRow;
class FilterToggle;
class KeyboardGroup;
class SectionHeader;
class SidebarRow;
class SymbolButton;

// The left column of the window: this computer's networks and the favourite ranges (a row puts
// its range into the range field), the Bonjour services heard on the link (a row filters the
// list by service) and the scope filters. Its width is the window's business.
class SidebarView : public QScrollArea {
    Q_OBJECT
public:
    explicit SidebarView(AppModel& model, InterfaceSource interfaces = systemInterfaces(),
                         QWidget* parent = nullptr);

    // The rows as shown now, for the window and for tests.
    const std::vector<SidebarRow*>& networkRows() const { return m_networkRows; }
    const std::vector<SidebarRow*>& favouriteRows() const { return m_favouriteRows; }
    const std::vector<BonjourServiceRow*>& serviceRows() const { return m_serviceRows; }
    const std::vector<FilterToggle*>& filterRows() const { return m_filterRows; }
    SymbolButton* favouritesHeaderButton() const { return m_favouritesButton; }
    // Visible only while a service filter is set.
    SymbolButton* serviceFilterClearButton() const { return m_serviceClear; }
    // The empty-state lines shown now (networks, favourites, Bonjour), in order.
    QStringList emptyLines() const;
    // The context menu of the favourite at `index` of favouriteRows().
    QMenu* favouriteMenu(std::size_t index);

private:
    void rebuildNetworks();
    void rebuildFavourites();
    void rebuildServices();
    void followFilters();
    void followRunState();
    void showFavouriteMenu(std::size_t index, const QPoint& where);
    void dropLeaving();
    std::vector<QAbstractButton*> keyItems() const;

    AppModel& m_model;
    InterfaceSource m_interfaces;
    QVBoxLayout* m_networks;
    QVBoxLayout* m_favourites;
    QVBoxLayout* m_services;
    SectionHeader* m_favouritesHeader;
    SectionHeader* m_servicesHeader;
    SymbolButton* m_favouritesButton;
    SymbolButton* m_serviceClear;
    QMenu* m_favouriteMenu;
    std::vector<SidebarRow*> m_networkRows;
    std::vector<SidebarRow*> m_favouriteRows;
    std::vector<SavedRange> m_favouritesShown;
    std::vector<BonjourServiceRow*> m_serviceRows;
    std::vector<FilterToggle*> m_filterRows;
    QLabel* m_networksEmpty = nullptr;
    QLabel* m_favouritesEmpty = nullptr;
    QLabel* m_servicesEmpty = nullptr;
    KeyboardGroup* m_keys;
    // Widgets taken out of their section by a rebuild, until the new ones are in place.
    std::vector<QPointer<QWidget>> m_leaving;
};

} // namespace quarry
