#pragma once

#include <QTranslator>

namespace quarry {

// Qt 6 names the kinds of folders and drives in its file dialogs under a context that Qt's
// French catalogue (its words date from Qt 5) does not hold yet; the catalogue has the same words
// under the file dialog's own context. This reads them from there, and answers nothing else.
class FileKindTranslator : public QTranslator {
public:
    explicit FileKindTranslator(const QTranslator& catalogue, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const QTranslator& m_catalogue;
};

} // namespace quarry
