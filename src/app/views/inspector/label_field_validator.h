#pragma once

#include <QValidator>

#include <cstddef>

namespace quarry {

// Keeps the name field within the labels' bound, counted as labels count it
// (HostLabels::maxLabelCharacters). An edit that would pass it keeps only the part of what it
// inserts that fits, cut between two grapheme clusters, with the cursor after it; an edit of
// which nothing fits is refused. A stored name longer than the bound (a preferences file may hold
// one) is shown whole, and the field then holds up to as many characters as that name.
class LabelFieldValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    // The stored name the field is about to show.
    void load(const QString& text);

    State validate(QString& input, int& pos) const override;

private:
    std::size_t bound() const;

    // The text last let through: what an edit is compared with to find what it inserts.
    mutable QString m_previous;
    std::size_t m_loadedCharacters = 0;
};

} // namespace quarry
