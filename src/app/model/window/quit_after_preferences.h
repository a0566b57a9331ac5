#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace quarry {

class PreferencesStore;
class StatusLine;

// The preference changes the store's worker has not written yet, as a quit meets them: the
// window waits for them as it waits for a save, the status line saying why (another program
// may hold their lock for long), and closes once they are written. A quit asked again while it
// waits leaves them unwritten: the user was told. Main thread only.
class QuitAfterPreferences : public QObject {
    Q_OBJECT

public:
    QuitAfterPreferences(std::shared_ptr<PreferencesStore> store, StatusLine& status,
                         QObject* parent = nullptr);
    ~QuitAfterPreferences() override;

    // Keeps `quit` and gives true while changes wait to be written: `quit` runs once they are.
    // Gives false, keeping nothing, when none wait, or when a quit already waits for them.
    bool quitOnceWritten(std::function<void()> quit);
    // The user quit again rather than wait: what was not written yet is left so.
    bool leftUnwritten() const { return m_leftUnwritten; }

private:
    bool anyWaiting() const;
    void everythingWritten();
    void stopWaiting();

    std::shared_ptr<PreferencesStore> m_store;
    StatusLine& m_status;
    std::function<void()> m_quit;
    bool m_leftUnwritten = false;
    // Released first: no event of the store's worker reaches this once it is gone.
    std::shared_ptr<void> m_listening;
};

} // namespace quarry
