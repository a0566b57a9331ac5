#pragma once

#include <QWidget>

class QLabel;

namespace quarry {

// What the inspector shows with no device selected: a hint in the middle of the pane.
class InspectorPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit InspectorPlaceholder(QWidget* parent = nullptr);
    void retranslate();

private:
    QLabel* m_title;
    QLabel* m_body;
};

} // namespace quarry
