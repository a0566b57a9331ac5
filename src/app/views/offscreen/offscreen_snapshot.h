#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace quarry {

class AppModel;
class TextSink;

// Pictures of the window's views without a display: `--snapshot` writes one to a file and the
// self-test proves the main window can be drawn. Every render makes its own widgets at a
// fixed size and drops them afterwards; nothing is shown on any screen.
namespace OffscreenSnapshot {

// What `--view` selects; any other name gives the demo results.
enum class View {
    welcome,
    about,
    help,
    shortcuts,
    results,
};

inline constexpr std::string_view defaultPath = "/tmp/quarrymap.png";

View viewNamed(std::string_view name);
QSize sizeOf(View view);

// The main window's content for `model`, at `size`.
std::optional<QByteArray> renderWindow(AppModel& model, QSize size);
// Any view, framed to `size` and centred on the sheets' panel colour.
std::optional<QByteArray> renderView(std::unique_ptr<QWidget> view, QSize size);
// What `widget` shows now as PNG bytes; nothing when it is 1 pixel wide or high or less.
std::optional<QByteArray> renderPNG(QWidget& widget);

// Draws `view` for `model` (prepared as the view needs), writes the picture to `outputPath`
// ("~" expanded, missing folders made) and reports on `out` or `err`. Returns the exit code.
int run(AppModel& model, const std::string& outputPath, View view, TextSink& out, TextSink& err);

} // namespace OffscreenSnapshot
} // namespace quarry
