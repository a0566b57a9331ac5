#include "app/views/controls/field_row.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

FieldRow::FieldRow(const QString& label, qreal labelWidth, QWidget* content, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_content(content) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_label->setFont(uiFont(11.5));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFixedWidth(int(std::lround(labelWidth)));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::textDim));
    m_label->setPalette(palette);
    setLabel(label);

    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    if (m_content) {
        layout->addWidget(m_content, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
}

void FieldRow::setLabel(const QString& label) {
    m_label->setText(label);
}

QString FieldRow::label() const {
    return m_label->text();
}

} // namespace quarry
