#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "app/platform/timer_factory.h"
#include "app/views/sheets/about_status.h"

class QHBoxLayout;
class QAbstractButton;
class QLabel;

namespace quarry {

class AppModel;
class PlainButton;
class RoundedBox;

// The about box: the emblem, the name and a version badge that copies the version, three
// status pills (ICMP, Bonjour, vendor registry), four feature cards, and the update, guide and
// OK buttons. 640 points wide; its height follows its content.
class AboutSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 640;
    static constexpr int copiedMarkMs = 1500;

    AboutSheet(AppModel& model, std::function<void()> openHelp, std::function<void()> close,
               AboutStatus status = AboutStatus::engine(), QWidget* parent = nullptr);

    // "Quarrymap 0.9.0" or "Quarrymap 0.9.0 (42)": what the badge copies.
    static QString copiedVersionText();
    // "38 k fabricants" / "38k vendors", or the missing text.
    static QString registryText(std::optional<std::size_t> entries);

    bool showsCopiedMark() const { return m_copiedVersion; }

    // For tests.
    QAbstractButton* versionBadge() const;
    PlainButton* updateButton() const { return m_updateButton; }
    PlainButton* guideButton() const { return m_guideButton; }
    QWidget* bonjourPill() const { return m_bonjourPill; }

private:
    QWidget* makeHeader();
    QWidget* makeFeatures();
    QWidget* makeButtons();
    void refreshBonjourPill();
    void refreshUpdateButton();
    void refreshBadge();
    void copyVersion();
    void openUpdater();
    void closeSheet();

    AppModel& m_model;
    std::function<void()> m_openHelp;
    std::function<void()> m_close;
    AboutStatus m_status;
    bool m_copiedVersion = false;
    // One per click, by the order of the clicks.
    std::map<int, std::unique_ptr<TimerHandle>> m_copiedMarkTimers;
    int m_nextCopiedMarkTimer = 0;
    QAbstractButton* m_badge = nullptr;
    QLabel* m_badgeText = nullptr;
    QWidget* m_bonjourPill = nullptr;
    QHBoxLayout* m_pillRow = nullptr;
    PlainButton* m_updateButton = nullptr;
    PlainButton* m_guideButton = nullptr;
};

} // namespace quarry
