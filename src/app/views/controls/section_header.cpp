#include "app/views/controls/section_header.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

SectionHeader::SectionHeader(const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_title(new QLabel(this)) {
    m_layout->setContentsMargins(0, 0, 0, 2);
    m_layout->setSpacing(8);

    QFont font = uiFont(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    font.setCapitalization(QFont::AllUppercase);
    m_title->setFont(font);
    m_title->setTextFormat(Qt::PlainText);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::textDim));
    m_title->setPalette(palette);

    m_layout->addWidget(m_title, 0, Qt::AlignVCenter);
    m_layout->addStretch(1);
    setTitle(title);
    setTrailing(trailing);
}

void SectionHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

QString SectionHeader::title() const {
    return m_title->text();
}

void SectionHeader::setTrailing(QWidget* trailing) {
    if (trailing == m_trailing) {
        return;
    }
    delete m_trailing;
    m_trailing = trailing;
    if (m_trailing) {
        m_layout->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
}

} // namespace quarry
