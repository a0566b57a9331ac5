#pragma once

#include <QWidget>

namespace quarry {

class SymbolButton;

// What stands in place of the range field while a target list is imported: a document symbol,
// the list's file name (cut short on its one line), the number of targets and a clear button,
// on an accent-tinted rounded fill, at most 260 px wide.
class ImportedTargetsChip : public QWidget {
    Q_OBJECT
public:
    explicit ImportedTargetsChip(QWidget* parent = nullptr);
    void setList(const QString& fileName, int targetCount);
    QString fileName() const { return m_fileName; }
    QString countText() const;
    SymbolButton* clearButton() const { return m_clear; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cleared();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal naturalWidth() const;

    QString m_fileName;
    int m_count = 0;
    SymbolButton* m_clear;
};

} // namespace quarry
