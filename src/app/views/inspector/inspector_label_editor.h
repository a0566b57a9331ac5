#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include "app/views/inspector/label_field_validator.h"
#include "core/model/host.h"

#include <map>
#include <memory>
#include <optional>

namespace quarry {

class AppModel;
class CommitField;
class FadingBadge;
class LabelFieldInsertion;
class LineLimitedLabel;
class SectionHeader;
class TimerFactory;
class TimerHandle;

// The editor of the user's name for the inspected device: a header with a "Saved" badge, the
// field and a footnote saying whether the name follows the MAC or the IP address.
//
// Return (or leaving the field) stores the name; Escape abandons the edit and shows the stored
// name again. Either key gives the keys back to the device list, on the row of the device,
// where Return names it again.
//
// An edit belongs to the device shown when the field took the focus. If another device is
// inspected while the field has the focus, the typed text stays, and it is still stored for
// the device it was typed for when the edit ends; the field then shows the new device's name.
class InspectorLabelEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kBadgeDuration{1400};

    InspectorLabelEditor(AppModel& model, std::shared_ptr<TimerFactory> timers,
                         QWidget* parent = nullptr);
    ~InspectorLabelEditor() override;

    // The device of the page: its footnote. The field's text is left to syncLabel().
    void setHost(const Host& host);
    // Loads the inspected device's stored name into the field, unless the field has the focus.
    void syncLabel();
    // Stores the field's text, trimmed, as the name of `host`, unless it equals its name. A
    // stored name the field shows whole stands for itself until the user changes it.
    void commitLabel(const Host& host);
    // Gives the field the keyboard focus, its name selected whole.
    void focusField();
    void retranslate();

    CommitField* field() const { return m_field; }
    bool isSavedBadgeShown() const { return m_savedFlash; }
    // The footnote, or while it stands the note that the last edit did not fit whole.
    QString footnote() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginEditing();
    void endEditing();
    // Return: the name is stored, and the keys go back to the device list, on the named row.
    void submit();
    // Escape: the stored name comes back, and the keys go back to the list, on the device's row.
    void abandon();
    void handKeysBack(const std::optional<Host>& named);
    void setSavedFlash(bool shown);
    void noteOverflow(LabelFieldValidator::Overflow overflow);
    void clearOverflowNote();
    void showFootnote();

    AppModel& m_model;
    std::shared_ptr<TimerFactory> m_timers;
    SectionHeader* m_header;
    FadingBadge* m_badge;
    QVariantAnimation m_badgeFade;
    CommitField* m_field;
    LabelFieldValidator* m_bound;
    LabelFieldInsertion* m_insertion;
    LineLimitedLabel* m_footnote;

    std::optional<Host> m_host;
    // The device the current edit is for, from the moment the field took the focus.
    std::optional<Host> m_editing;
    bool m_savedFlash = false;
    // Why the last edit was cut or refused, until the user changes the text or the edit ends.
    QString m_overflowNote;
    std::map<int, std::unique_ptr<TimerHandle>> m_badgeTimers;
    int m_nextBadgeTimer = 0;
};

} // namespace quarry
