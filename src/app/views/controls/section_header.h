#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace quarry {

// A caption row above a group: the title in small dim capitals at the left, and an optional
// trailing widget pushed to the right end.
class SectionHeader : public QWidget {
    Q_OBJECT

public:
    explicit SectionHeader(const QString& title = {}, QWidget* trailing = nullptr,
                           QWidget* parent = nullptr);

    // Shown upper-cased, whatever its case; as plain text.
    void setTitle(const QString& title);
    QString title() const;
    // Replaces the trailing widget (the header takes ownership); nullptr removes it.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return m_trailing; }

private:
    QHBoxLayout* m_layout;
    QLabel* m_title;
    QWidget* m_trailing = nullptr;
};

} // namespace quarry
