#pragma once

#include <QWidget>

#include <filesystem>

class QStackedLayout;

namespace quarry {

class AppModel;
class DropHighlight;
class WelcomeView;

// The centre of the main window: the welcome view while there is nothing to list, else the
// device list, brought in step with the list at the next frame. Files dropped on it are opened
// (saved scans) or imported (target lists); while a file drag hovers over it, a dashed accent frame
// says it would be taken.
class ListArea : public QWidget {
    Q_OBJECT

public:
    ListArea(AppModel& model, QWidget* deviceList, QWidget* parent = nullptr);

    // A dropped file: ".quarrydoc" or ".json" (any case) opens as a saved scan, anything else
    // is read as a target list, with a flash of the count read or an alert.
    static void handleDroppedFile(AppModel& model, const std::filesystem::path& file);

    bool isDropTargeted() const;
    bool showsWelcome() const;
    WelcomeView& welcome() const { return *m_welcome; }
    QWidget& deviceList() const { return *m_deviceList; }
    // Gives the keys to the device list, even while the welcome view still stands in for it.
    void focusDeviceList();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showMatchingView();

    AppModel& m_model;
    QStackedLayout* m_stack;
    WelcomeView* m_welcome;
    QWidget* m_deviceList;
    DropHighlight* m_highlight;
};

} // namespace quarry
