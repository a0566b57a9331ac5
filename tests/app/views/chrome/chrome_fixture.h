#pragma once

#include "support/app_model_fixture.h"

#include "app/views/chrome/network_choices.h"
#include "app/views/controls/menu_mnemonics.h"
#include "app/views/display_refresh.h"
#include "core/model/persisted_store.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <memory>
#include <vector>

namespace quarry::testing {

// The window's chrome over an application model with services off: a scripted scan, fake
// timers and desktop, favourites and labels in memory, and this computer's interfaces as the
// test lists them.
class ChromeTest : public AppModelTest {
protected:
    ~ChromeTest() override { resetModel(); }

    InterfaceSource interfaceSource() {
        return [this] { return interfaces; };
    }

    // Delivers what the widgets posted to themselves (deferred deletions, queued refreshes),
    // and the refreshes waiting for the next frame.
    static void settleWidgets() {
        settle();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DisplayRefresh::flushAll();
    }

    // The menu's entry with that text, or nothing.
    static QAction* actionNamed(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (MenuMnemonics::plain(action->text()) == text) {
                return action;
            }
        }
        return nullptr;
    }

    static NetworkInterfaceInfo interface(std::string name, std::string ipv4, int bits) {
        return {std::move(name), std::move(ipv4), bits};
    }

    std::vector<NetworkInterfaceInfo> interfaces{
        interface("eth0", "192.168.1.23", 24),
        interface("wg0", "10.8.0.2", 24),
    };
};

} // namespace quarry::testing
