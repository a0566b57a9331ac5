#include "app/views/offscreen/offscreen_snapshot.h"

#include "app/bonjour/mdns_discovery.h"
#include "app/headless/synthetic_scan.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/display_refresh.h"
#include "app/views/offscreen/snapshot_views.h"
#include "app/views/theme_color.h"
#include "core/io/output_file.h"
#include "core/io/text_sink.h"
#include "core/text/system_error_text.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QImageWriter>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <system_error>

namespace quarry::OffscreenSnapshot {
namespace {

using namespace std::chrono_literals;

// A top-level frame that is laid out and painted like a shown window but never reaches a
// screen.
std::unique_ptr<QWidget> offscreenFrame(QSize size, QColor background) {
    auto frame = std::make_unique<QWidget>();
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, background);
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    frame->setFixedSize(size);
    return frame;
}

// Lets whatever the views scheduled (deferred layouts, first paints, timers) run.
void serveEvents(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

void layOut(QWidget& widget) {
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
}

std::string expandedPath(const std::string& path) {
    std::string expanded = path;
    if (path == "~" || path.starts_with("~/")) {
        expanded = QDir::homePath().toStdString() + path.substr(1);
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(expanded, error);
    return error ? expanded : absolute.lexically_normal().string();
}

bool writeLine(TextSink& sink, const std::string& line) {
    return sink.write(line + "\n") == 0;
}

} // namespace

View viewNamed(std::string_view name) {
    if (name == "welcome") {
        return View::welcome;
    }
    if (name == "about") {
        return View::about;
    }
    if (name == "help") {
        return View::help;
    }
    if (name == "shortcuts") {
        return View::shortcuts;
    }
    return View::results;
}

QSize sizeOf(View view) {
    switch (view) {
    case View::about:
        return {640, 470};
    case View::help:
        return {780, 540};
    case View::shortcuts:
        return {900, 420};
    case View::welcome:
    case View::results:
        break;
    }
    return {1340, 780};
}

std::optional<QByteArray> renderPNG(QWidget& widget) {
    if (widget.width() <= 1 || widget.height() <= 1) {
        return std::nullopt;
    }
    DisplayRefresh::flushAll(); // the picture shows what the next frame would
    const QImage image = widget.grab().toImage();
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return std::nullopt;
    }
    return bytes;
}

namespace {

// The main window's content at `size`: a longer settling time and a second layout pass, for
// what the first layout of its regions schedules.
std::optional<QByteArray> renderContent(std::unique_ptr<QWidget> content, QSize size) {
    if (!content) {
        return std::nullopt;
    }
    auto frame = offscreenFrame(size, toQColor(Theme::background));
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content.release());
    frame->show();
    layOut(*frame);
    serveEvents(350ms);
    layOut(*frame);
    auto png = renderPNG(*frame);
    frame->hide();
    return png;
}

} // namespace

std::optional<QByteArray> renderWindow(AppModel& model, QSize size) {
    return renderContent(makeSnapshotView(View::results, model), size);
}

std::optional<QByteArray> renderView(std::unique_ptr<QWidget> view, QSize size) {
    if (!view) {
        return std::nullopt;
    }
    auto frame = offscreenFrame(size, toQColor(Theme::panel));
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view.release(), 0, Qt::AlignCenter);
    frame->show();
    layOut(*frame);
    serveEvents(250ms);
    auto png = renderPNG(*frame);
    frame->hide();
    return png;
}

int run(AppModel& model, const std::string& outputPath, View view, TextSink& out, TextSink& err) {
    switch (view) {
    case View::welcome:
        model.scan().settings().setRangeInput(std::string(SyntheticScan::range));
        break;
    case View::results:
        SyntheticScan::load(model, /*withComparison=*/true);
        break;
    case View::about:
    case View::help:
    case View::shortcuts:
        break;
    }

    auto widget = makeSnapshotView(view, model);
    if (!widget) {
        writeLine(err,
                  "snapshot error: the " + missingViewName(view) + " is not part of this build");
        return 1;
    }
    const bool mainWindow = view == View::welcome || view == View::results;
    const auto png = mainWindow ? renderContent(std::move(widget), sizeOf(view))
                                : renderView(std::move(widget), sizeOf(view));
    if (!png) {
        writeLine(err, "snapshot error: failed to render PNG");
        return 1;
    }

    const std::string path = expandedPath(outputPath);
    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), folderError);
    if (folderError) {
        writeLine(err, "snapshot error: " + path + ": " + systemErrorText(folderError.value()));
        return 1;
    }
    if (const int error = writeOutputFile(path, std::string_view(png->constData(), png->size()))) {
        writeLine(err, "snapshot error: " + path + ": " + systemErrorText(error));
        return 1;
    }
    writeLine(out, "Snapshot written to " + path + " (" + std::to_string(png->size()) + " bytes)");
    return 0;
}

} // namespace quarry::OffscreenSnapshot
