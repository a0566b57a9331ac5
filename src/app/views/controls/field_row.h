#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace quarry {

// A label column of a fixed width beside any content, which keeps its natural size; the row
// fills the width it is given.
class FieldRow : public QWidget {
    Q_OBJECT

public:
    FieldRow(const QString& label, qreal labelWidth, QWidget* content, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    QWidget* content() const { return m_content; }

private:
    QLabel* m_label;
    QWidget* m_content;
};

} // namespace quarry
