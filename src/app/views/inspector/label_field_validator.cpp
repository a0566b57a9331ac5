#include "app/views/inspector/label_field_validator.h"

#include "app/model/labels/host_labels.h"

#include <algorithm>

namespace quarry {

namespace {

// The length of the start `a` and `b` share, never ending inside a surrogate pair.
qsizetype sharedStart(QStringView a, QStringView b) {
    const auto [end, unused] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    qsizetype length = end - a.begin();
    if (length > 0 && a[length - 1].isHighSurrogate()) {
        --length;
    }
    return length;
}

// The length of the end `a` and `b` share, at most `limit`, never starting inside a pair.
qsizetype sharedEnd(QStringView a, QStringView b, qsizetype limit) {
    qsizetype length = 0;
    while (length < limit && a[a.size() - 1 - length] == b[b.size() - 1 - length]) {
        ++length;
    }
    if (length > 0 && b[b.size() - length].isLowSurrogate()) {
        --length;
    }
    return length;
}

} // namespace

void LabelFieldValidator::load(const QString& text) {
    m_previous = text;
    m_loadedCharacters = HostLabels::characterCount(text);
}

std::size_t LabelFieldValidator::bound() const {
    return std::max(HostLabels::maxLabelCharacters, m_loadedCharacters);
}

qsizetype LabelFieldValidator::fittingEnd(const QString& input, qsizetype start,
                                          qsizetype end) const {
    const std::size_t kept = HostLabels::characterCount(QStringView(input).first(start)) +
                             HostLabels::characterCount(QStringView(input).sliced(end));
    return kept < bound() ? HostLabels::fittingEnd(input, start, end, bound() - kept) : start;
}

QString LabelFieldValidator::fittingPart(const QString& text, qsizetype from, qsizetype to,
                                         const QString& inserted) const {
    const QString edited = text.first(from) + inserted + text.sliced(to);
    if (HostLabels::characterCount(edited) <= bound()) {
        return inserted;
    }
    return inserted.first(fittingEnd(edited, from, from + inserted.size()) - from);
}

QValidator::State LabelFieldValidator::validate(QString& input, int& pos) const {
    if (HostLabels::characterCount(input) <= bound()) {
        m_previous = input;
        return Acceptable;
    }
    // What the edit inserted lies between the start and the end it left as they were.
    const qsizetype start = sharedStart(m_previous, input);
    const qsizetype end =
        input.size() -
        sharedEnd(m_previous, input, std::min(m_previous.size(), input.size()) - start);
    const qsizetype fitting = fittingEnd(input, start, end);
    if (fitting == start) {
        emit overflowed(Overflow::refused);
        return Invalid;
    }
    input = input.first(fitting) + input.sliced(end);
    pos = static_cast<int>(fitting);
    m_previous = input;
    emit overflowed(Overflow::cut);
    return Acceptable;
}

} // namespace quarry
