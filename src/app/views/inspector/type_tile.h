#pragma once

#include <QWidget>

#include <string>

namespace quarry {

// The 46 px square type tile of the inspector's header: a faint accent square with the device
// type's symbol in the middle, faded for a probable estimate.
class TypeTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 46;

    explicit TypeTile(QWidget* parent = nullptr);
    void setSymbol(std::string symbol, bool faded);
    const std::string& symbol() const { return m_symbol; }
    bool isFaded() const { return m_faded; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    bool m_faded = false;
};

} // namespace quarry
