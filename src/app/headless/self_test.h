#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quarry {

class AppModel;
class ICMPPinger;
class OUILookup;
class PreferencesStore;

// The end-to-end check behind `--self-test`: the engine (parsing, vendor registry, classifier,
// exports, saved-scan format, comparison, packet builders, the pinger and a discovery run on
// loopback), the scan controller over an injected scan, and the window model with the demo
// scan, including a drawing of the main window and the language switch. The checks run one
// after another on the main thread and the first that fails ends the run. Nothing is sent
// anywhere but 127.0.0.1.
namespace SelfTest {

// A failed check: its fixed French text.
struct Failure {
    std::string description;
};

// What the run uses besides the engine. The defaults are the real ones, except `renderWindow`
// and `store`, which the caller gives.
struct Environment {
    std::string shortVersion;
    std::function<const OUILookup&()> vendors;
    std::function<ICMPPinger*()> pinger;
    // The main window of `model` drawn at width x height: PNG bytes, or nothing.
    std::function<std::optional<QByteArray>(AppModel& model, int width, int height)> renderWindow;
    // The preferences of the run's window model and of the language switch. The caller also
    // makes it PersistedStore's store, where labels and favourites go.
    std::shared_ptr<PreferencesStore> store;

    static Environment standard();
};

// Every check in order; nothing when all pass. The process's language is as before the call
// when it returns.
std::optional<Failure> run(const Environment& environment);

} // namespace SelfTest
} // namespace quarry
