#include "app/views/sheets/rename_range_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/model/window/theme.h"
#include "app/views/controls/field_palette.h"
#include "app/views/controls/plain_label.h"
#include "app/views/fonts.h"
#include "app/views/text.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr int kWidth = 340;
constexpr int kPadding = 20;
constexpr int kSpacing = 14;

// The name field: 12.5 px text on a faint rounded fill edged with a faint line, padded 8 by 6.
class NameField : public QLineEdit {
public:
    NameField() {
        setFrame(false);
        setFont(uiFont(12.5));
        // QLineEdit keeps 2 px left and right and 1 px above and below its text itself.
        setTextMargins(8 - 2, 6 - 1, 8 - 2, 6 - 1);
        setFieldPalette(*this);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(whiteAt(0.1), 1));
            painter.setBrush(whiteAt(0.05));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
        }
        QLineEdit::paintEvent(event);
    }
};

} // namespace

RenameRangeSheet::RenameRangeSheet(SavedRange range, Commit onCommit, std::function<void()> close,
                                   QWidget* parent)
    : QWidget(parent), m_range(std::move(range)), m_onCommit(std::move(onCommit)),
      m_close(std::move(close)), m_name(new NameField),
      m_cancel(new QPushButton(localized("Annuler", "Cancel"))),
      m_save(new QPushButton(localized("Enregistrer", "Save"))) {
    setWindowTitle(localized("Nommer le favori", "Name Favorite"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, toQColor(Theme::panel));
    setPalette(colours);
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(new PlainLabel(localized("Nommer le favori", "Name Favorite"),
                                     uiFont(14, QFont::DemiBold), toQColor(Theme::text)));
    column->addWidget(new PlainLabel(qtext(m_range.range),
                                     uiFont(11.5, QFont::Normal, FontDesign::monospaced),
                                     toQColor(Theme::textDim)));
    m_name->setPlaceholderText(localized("Maison, Régie, Bureau…", "Home, Booth, Office…"));
    m_name->setText(qtext(m_range.name.value_or(std::string())));
    m_name->setFixedWidth(kWidth - 2 * kPadding);
    column->addWidget(m_name);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Inside the sheet's dialog, Return reaches the default button from the field.
    m_save->setDefault(true);
    m_save->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &RenameRangeSheet::save);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_close) {
            m_close();
        }
    });
}

void RenameRangeSheet::save() {
    if (m_onCommit) {
        m_onCommit(m_name->text().toStdString());
    }
    if (m_close) {
        m_close();
    }
}

} // namespace quarry
