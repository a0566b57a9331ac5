#include "app/views/inspector/inspector_label_editor.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/app_model.h"
#include "app/model/device/host_presenter.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/platform/timer_factory.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/line_limited_label.h"
#include "app/views/controls/section_header.h"
#include "app/views/fonts.h"
#include "app/views/inspector/fading_badge.h"
#include "app/views/inspector/inspector_text.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/inspector/label_field_insertion.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"
#include "core/text/count_text.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

// QLineEdit keeps 2 px left and right and 1 px above and below its text on its own; these
// margins complete the field's 8 by 5 px padding.
constexpr int kFieldHorizontalMargin = 8 - 2;
constexpr int kFieldVerticalMargin = 5 - 1;

// Focus changes that leave the field the focus widget of its window (its own context menu,
// another window in front) do not end an edit.
bool endsEditing(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

// Escape, as a key press or as the shortcut a key press may first be offered as.
bool isEscape(const QEvent* event) {
    const auto type = event->type();
    return (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
           static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape &&
           static_cast<const QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
}

// Unicode white space and line breaks at both ends removed.
QString trimmed(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).isSpace()) {
        ++first;
    }
    while (last > first && text.at(last - 1).isSpace()) {
        --last;
    }
    return text.mid(first, last - first);
}

// Why an edit of the name did not fit whole; `bound` is the longest name in characters.
QString overflowNote(LabelFieldValidator::Overflow overflow, std::size_t bound) {
    const std::string count = Format::grouped(static_cast<long long>(bound));
    const std::string why = L("un nom compte au plus " + count + " caractères.",
                              "a name holds at most " + count + " characters.");
    return qs(overflow == LabelFieldValidator::Overflow::cut
                  ? L("Texte coupé pour tenir\u00A0: ", "Text cut to fit: ") + why
                  : L("Rien n'a été ajouté\u00A0: ", "Nothing added: ") + why);
}

} // namespace

InspectorLabelEditor::InspectorLabelEditor(AppModel& model, std::shared_ptr<TimerFactory> timers,
                                           QWidget* parent)
    : QWidget(parent), m_model(model), m_timers(std::move(timers)),
      m_badge(new FadingBadge("checkmark.circle.fill", toQColor(Theme::alive))),
      m_field(new CommitField), m_bound(new LabelFieldValidator(m_field)),
      m_insertion(new LabelFieldInsertion(*m_field, *m_bound)),
      m_footnote(new LineLimitedLabel({}, 0)) {
    auto* layout = InspectorWidgets::column(this, 6);

    m_badge->setObjectName(QStringLiteral("savedBadge"));
    m_badge->setOpacity(0);
    m_badgeFade.setDuration(200);
    m_badgeFade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_badgeFade, &QVariantAnimation::valueChanged, m_badge,
            [this](const QVariant& value) { m_badge->setOpacity(value.toReal()); });
    m_header = new SectionHeader({}, m_badge);
    layout->addWidget(m_header);

    m_field->setObjectName(QStringLiteral("labelField"));
    m_field->setFont(uiFont(12));
    m_field->setTextMargins(kFieldHorizontalMargin, kFieldVerticalMargin, kFieldHorizontalMargin,
                            kFieldVerticalMargin);
    // No more than a saved scan may bring back, so that a name given here survives a reopen,
    // counted as labels are: a line edit's own maximum counts UTF-16 units, cuts between the
    // halves of a character and would show a longer stored name cut.
    m_field->setValidator(m_bound);
    m_field->installEventFilter(this);
    connect(m_field, &CommitField::submitted, this, &InspectorLabelEditor::submit);
    // Said once the edit that did not fit is over: the change of text it makes must not take
    // the note away.
    connect(m_bound, &LabelFieldValidator::overflowed, this, &InspectorLabelEditor::noteOverflow,
            Qt::QueuedConnection);
    connect(m_field, &QLineEdit::textEdited, this, &InspectorLabelEditor::clearOverflowNote);
    layout->addWidget(m_field);

    m_footnote->setObjectName(QStringLiteral("labelFootnote"));
    m_footnote->setFont(uiFont(10));
    InspectorWidgets::setTextColour(m_footnote, toQColor(Theme::textFaint));
    layout->addWidget(m_footnote);

    retranslate();
}

InspectorLabelEditor::~InspectorLabelEditor() {
    m_field->removeEventFilter(this);
}

void InspectorLabelEditor::retranslate() {
    m_header->setTitle(qs(L("Nom", "Name")));
    m_badge->setText(qs(L("Enregistré", "Saved")));
    m_field->setPlaceholderText(
        qs(L("Nommer cet appareil, #tags acceptés", "Name this device, #tags accepted")));
    clearOverflowNote();
    showFootnote();
}

void InspectorLabelEditor::setHost(const Host& host) {
    m_host = host;
    showFootnote();
}

QString InspectorLabelEditor::footnote() const {
    return m_footnote->fullText();
}

void InspectorLabelEditor::noteOverflow(LabelFieldValidator::Overflow overflow) {
    m_overflowNote = overflowNote(overflow, m_bound->bound());
    showFootnote();
}

void InspectorLabelEditor::clearOverflowNote() {
    if (!m_overflowNote.isEmpty()) {
        m_overflowNote.clear();
        showFootnote();
    }
}

void InspectorLabelEditor::showFootnote() {
    const bool overflowed = !m_overflowNote.isEmpty();
    InspectorWidgets::setTextColour(m_footnote,
                                    toQColor(overflowed ? Theme::changed : Theme::textFaint));
    if (overflowed) {
        m_footnote->setFullText(m_overflowNote);
    } else if (m_host) {
        m_footnote->setFullText(qs(InspectorText::labelFootnote(*m_host)));
    }
}

void InspectorLabelEditor::syncLabel() {
    if (m_field->hasFocus()) {
        return;
    }
    const Host* inspected = m_model.inspectedHost();
    const QString label = inspected ? QString::fromStdString(HostPresenter::storedLabel(
                                          *inspected, m_model.scan().labels().table()))
                                    : QString();
    m_bound->load(label);
    m_field->reload(label);
}

void InspectorLabelEditor::commitLabel(const Host& host) {
    const QString text = trimmed(m_field->enteredText());
    const auto stored = [this, &host] {
        return QString::fromStdString(
            HostPresenter::storedLabel(host, m_model.scan().labels().table()));
    };
    if (text == stored()) {
        return;
    }
    m_model.setLabel(text.toStdString(), host);
    // A stored name over the bound that the user changed is kept up to the bound: the field
    // shows what was kept once the edit is over.
    if (stored() != text) {
        QMetaObject::invokeMethod(this, &InspectorLabelEditor::syncLabel, Qt::QueuedConnection);
    }
    setSavedFlash(true);
    const int key = m_nextBadgeTimer++;
    m_badgeTimers[key] = m_timers->singleShot(kBadgeDuration, [this, key] {
        setSavedFlash(false);
        m_badgeTimers.erase(key);
    });
}

void InspectorLabelEditor::focusField() {
    m_field->setFocus(Qt::OtherFocusReason);
    // As a rename does on the desktop: the name is selected whole, and typing replaces it.
    m_field->selectAllFromStart();
}

bool InspectorLabelEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) {
            beginEditing();
        } else if (event->type() == QEvent::FocusOut &&
                   endsEditing(static_cast<QFocusEvent*>(event)->reason())) {
            endEditing();
        } else if (isEscape(event)) {
            // Escape belongs to the field while it edits, not to a shortcut of the window: it
            // abandons the edit, as it does in any field of the desktop.
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                abandon();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InspectorLabelEditor::beginEditing() {
    // Coming back from the field's own menu continues the edit already under way.
    if (!m_editing) {
        m_editing = m_host;
    }
}

void InspectorLabelEditor::endEditing() {
    clearOverflowNote();
    const auto editing = std::exchange(m_editing, std::nullopt);
    if (!editing) {
        return;
    }
    commitLabel(*editing);
    // The device inspected now may not be the one the edit was for: show its own name.
    const Host* inspected = m_model.inspectedHost();
    if (!inspected || inspected->id != editing->id) {
        QMetaObject::invokeMethod(this, &InspectorLabelEditor::syncLabel, Qt::QueuedConnection);
    }
}

void InspectorLabelEditor::submit() {
    if (m_editing) {
        commitLabel(*m_editing);
    }
    handKeysBack(m_editing ? m_editing : m_host);
}

void InspectorLabelEditor::abandon() {
    // Nothing is stored when the field loses the focus: the edit is over already.
    const auto editing = std::exchange(m_editing, std::nullopt);
    clearOverflowNote();
    handKeysBack(editing ? editing : m_host);
    syncLabel();
}

void InspectorLabelEditor::handKeysBack(const std::optional<Host>& named) {
    if (named) {
        m_model.presentation().requestListFocus(named->id);
    }
    // Nothing took the keys: the edit ends all the same.
    if (m_field->hasFocus()) {
        m_field->clearFocus();
    }
}

void InspectorLabelEditor::setSavedFlash(bool shown) {
    if (shown == m_savedFlash) {
        return;
    }
    m_savedFlash = shown;
    m_badgeFade.stop();
    m_badgeFade.setStartValue(m_badge->opacity());
    m_badgeFade.setEndValue(shown ? 1.0 : 0.0);
    m_badgeFade.start();
}

} // namespace quarry
