#include "app/views/chrome/chrome_popover.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "app/model/window/theme.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr int kPadding = 14;
constexpr int kGapToAnchor = 6;
} // namespace

ChromePopover::ChromePopover(AppModel& model, Presentation flag, int width, QWidget* anchor,
                             Opens opens)
    : QFrame(anchor, Qt::Popup), m_model(model), m_flag(flag), m_anchor(anchor), m_opens(opens),
      m_body(new QVBoxLayout(this)) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, toQColor(Theme::panel));
    setPalette(colours);
    setFixedWidth(width);
    m_body->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_body->setSizeConstraint(QLayout::SetNoConstraint);
    connect(&m_model.presentation(), &WindowPresentation::presentationChanged, this,
            &ChromePopover::follow);
}

ChromePopover::~ChromePopover() {
    if (m_model.presentation().isPresented(m_flag)) {
        m_model.presentation().setPresented(m_flag, false);
    }
}

void ChromePopover::follow(Presentation which) {
    if (which != m_flag) {
        return;
    }
    if (m_model.presentation().isPresented(m_flag)) {
        present();
    } else if (isVisible()) {
        hide();
    }
}

void ChromePopover::present() {
    aboutToPresent();
    fitToContent();
    placeByAnchor();
    show();
}

void ChromePopover::fitToContent() {
    showQueuedContent();
    m_body->activate();
    const int height =
        m_body->hasHeightForWidth() ? m_body->heightForWidth(width()) : m_body->sizeHint().height();
    resize(width(), std::max(height, m_body->minimumSize().height()));
}

QVBoxLayout* ChromePopover::replaceContent() {
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_body->addWidget(m_content);
    return column;
}

void ChromePopover::showQueuedContent() {
    for (int index = 0; index < m_body->count(); ++index) {
        QWidget* item = m_body->itemAt(index)->widget();
        if (item && item->isHidden() && !item->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            item->show();
        }
    }
}

void ChromePopover::placeByAnchor() {
    if (!m_anchor) {
        return;
    }
    const QPoint anchorTop = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, 0));
    int x = anchorTop.x() - width() / 2;
    int y = m_opens == Opens::below ? anchorTop.y() + m_anchor->height() + kGapToAnchor
                                    : anchorTop.y() - height() - kGapToAnchor;
    const QScreen* screen =
        m_anchor->screen() ? m_anchor->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() - width() + 1));
        y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - height() + 1));
    }
    move(x, y);
}

void ChromePopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (m_model.presentation().isPresented(m_flag)) {
        m_model.presentation().setPresented(m_flag, false);
    }
}

void ChromePopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace quarry
