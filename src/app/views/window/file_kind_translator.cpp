#include "app/views/window/file_kind_translator.h"

namespace quarry {

FileKindTranslator::FileKindTranslator(const QTranslator& catalogue, QObject* parent)
    : QTranslator(parent), m_catalogue(catalogue) {}

QString FileKindTranslator::translate(const char* context, const char* sourceText,
                                      const char* disambiguation, int n) const {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) {
        return {};
    }
    return m_catalogue.translate("QFileDialog", sourceText, disambiguation, n);
}

} // namespace quarry
