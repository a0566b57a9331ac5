#pragma once

#include <QValidator>

#include <cstddef>

namespace quarry {

// Keeps the name field within the labels' bound, counted as labels count it
// (HostLabels::maxLabelCharacters). An edit that would pass it keeps only the part of what it
// inserts that fits, cut between two grapheme clusters, with the cursor after it; an edit of
// which nothing fits is refused. A stored name longer than the bound (a preferences file may hold
// one) is shown whole, and the field then holds up to as many characters as that name.
//
// A cut made here replaces the field's text, which empties its undo history: pastes and drops
// are cut before they reach the field (LabelFieldInsertion), and this cut is the last guard.
class LabelFieldValidator : public QValidator {
    Q_OBJECT

public:
    // What became of an edit that did not fit.
    enum class Overflow { cut, refused };
    Q_ENUM(Overflow)

    using QValidator::QValidator;

    // The stored name the field is about to show.
    void load(const QString& text);
    // The longest a name in the field may be, in characters.
    std::size_t bound() const;
    // The start of `inserted` that fits in place of [from, to) of `text`, ending between two
    // grapheme clusters of the text it makes.
    QString fittingPart(const QString& text, qsizetype from, qsizetype to,
                        const QString& inserted) const;

    State validate(QString& input, int& pos) const override;

signals:
    void overflowed(LabelFieldValidator::Overflow overflow) const;

private:
    // The end of what fits of input's [start, end), the rest of input kept whole.
    qsizetype fittingEnd(const QString& input, qsizetype start, qsizetype end) const;

    // The text last let through: what an edit is compared with to find what it inserts.
    mutable QString m_previous;
    std::size_t m_loadedCharacters = 0;
};

} // namespace quarry
