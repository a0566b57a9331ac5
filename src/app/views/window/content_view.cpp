#include "app/views/window/content_view.h"

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/scan_progress_bar.h"
#include "app/views/display_refresh.h"
#include "app/views/theme_color.h"
#include "app/views/window/list_area.h"
#include "app/views/window/menu_commands.h"
#include "app/views/window/side_column.h"
#include "app/views/window/window_regions.h"
#include "core/model/localization.h"
#include "core/text/count_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quarry {

ContentView::ContentView(AppModel& model, MenuCommands& commands, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("ContentView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* topBar = makeTopBar(model, commands);
    column->addWidget(topBar);

    m_progress = new ScanProgressBar;
    auto* progressBackground = new QWidget;
    progressBackground->setAutoFillBackground(true);
    QPalette palette = progressBackground->palette();
    palette.setColor(QPalette::Window, toQColor(Theme::panel));
    progressBackground->setPalette(palette);
    auto* progressLayout = new QVBoxLayout(progressBackground);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(m_progress);
    column->addWidget(progressBackground);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_sidebar =
        new SideColumn(SideColumn::Edge::leading, sidebarWidth, makeSidebar(model, commands));
    m_listArea = new ListArea(model, makeDeviceList(model, commands));
    m_inspector =
        new SideColumn(SideColumn::Edge::trailing, inspectorWidth, makeInspector(model, commands));
    row->addWidget(m_sidebar);
    row->addWidget(m_listArea, 1);
    row->addWidget(m_inspector);
    column->addLayout(row, 1);

    column->addWidget(makeStatusBar(model, commands));

    if (auto* bar = qobject_cast<TopBar*>(topBar)) {
        connect(bar, &TopBar::rangeFocusReleased, m_listArea, &ListArea::focusDeviceList);
    }

    // Return names the selected device while the focus is in the list.
    m_listArea->addAction(&commands.action(MenuCommands::Command::nameDevice));

    m_sidebar->setShown(model.presentation().showSidebar(), false);
    m_inspector->setShown(model.presentation().showInspector(), false);
    connect(&model.presentation(), &WindowPresentation::showSidebarChanged, this,
            [this] { m_sidebar->setShown(m_model.presentation().showSidebar(), true); });
    connect(&model.presentation(), &WindowPresentation::showInspectorChanged, this,
            [this] { m_inspector->setShown(m_model.presentation().showInspector(), true); });

    auto& scan = model.scan();
    auto* progressLater = new DisplayRefresh(this, [this] { updateProgress(); });
    connect(&scan.progress(), &RunProgress::stateChanged, progressLater, &DisplayRefresh::request);
    connect(&scan.progress(), &RunProgress::progressFractionChanged, progressLater,
            &DisplayRefresh::request);
    connect(&model.status(), &StatusLine::isIndeterminateChanged, progressLater,
            &DisplayRefresh::request);
    updateProgress();
}

std::string ContentView::subtitle(const ScanController& scan) {
    if (const auto& imported = scan.settings().importedTargets()) {
        return imported->url.filename().string() + " · " +
               Format::count(static_cast<long long>(imported->targets.size()),
                             L("cible", "target"));
    }
    const auto range = shownUtf8(scan.settings().rangeInput());
    if (scan.progress().state().isScanning()) {
        return "● " + range;
    }
    return range;
}

void ContentView::setSmallestSize(QSize size) {
    m_smallestSize = size;
    updateGeometry();
}

QSize ContentView::minimumSizeHint() const {
    return QWidget::minimumSizeHint().expandedTo(m_smallestSize);
}

void ContentView::updateProgress() {
    const auto& scan = m_model.scan();
    m_progress->setFraction(scan.progress().progressFraction());
    m_progress->setActive(m_model.status().isBusy());
    m_progress->setIndeterminate(m_model.status().isIndeterminate());
}

void ContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Theme::background));
}

} // namespace quarry
