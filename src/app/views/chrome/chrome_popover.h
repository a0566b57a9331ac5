#pragma once

#include <QFrame>

#include "app/model/app_model.h"

class QVBoxLayout;

namespace quarry {

// A popover of the window's chrome: a pop-up frame of fixed width on the panel colour, padded
// 14 px, anchored to its chip or button. It is open exactly while its presentation flag of the
// model is set: the flag opens and closes it, and closing it any other way (a click outside,
// Escape) clears the flag.
class ChromePopover : public QFrame {
    Q_OBJECT
public:
    enum class Opens {
        below, // under the anchor (the top bar's tools button)
        above, // over the anchor (the status bar's chips)
    };

    ChromePopover(AppModel& model, Presentation flag, int width, QWidget* anchor, Opens opens);
    // A popover that goes while open (its window is rebuilt) leaves its flag cleared, so the
    // next request opens the new one.
    ~ChromePopover() override;

    Presentation flag() const { return m_flag; }

protected:
    AppModel& model() const { return m_model; }
    // The column the content goes into (spacing set by the subclass).
    QVBoxLayout* body() const { return m_body; }
    // Called just before the popover shows: bring the content up to date.
    virtual void aboutToPresent() {}
    // Fits the height to the content after a change while shown.
    void fitToContent();
    // For content made anew at each change: the content made last goes, and a new one takes its
    // place at the end of the body; its column (10 px between parts) is returned to be filled.
    QVBoxLayout* replaceContent();
    // Brings the content up to date (aboutToPresent) and fits it whenever `signal` comes while
    // the popover is shown; a hidden one is brought up to date when next presented.
    template <typename Sender, typename Signal>
    void refreshWhileShownOn(const Sender* sender, Signal signal) {
        connect(sender, signal, this, [this] {
            if (isVisible()) {
                aboutToPresent();
                fitToContent();
            }
        });
    }

    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void follow(Presentation which);
    void present();
    // Qt shows a widget added to the layout of a shown widget only on a later turn of the event
    // loop; content swapped in while the popover is open must count in the fit now.
    void showQueuedContent();
    void placeByAnchor();

    AppModel& m_model;
    Presentation m_flag;
    QWidget* m_anchor;
    Opens m_opens;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
};

} // namespace quarry
