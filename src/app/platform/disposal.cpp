#include "app/platform/disposal.h"

#include "app/platform/freed_memory.h"

namespace quarry {

Disposal::~Disposal() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

Disposal& Disposal::background() {
    static Disposal disposal;
    return disposal;
}

void Disposal::operator()(std::shared_ptr<const void> garbage) {
    if (garbage) {
        freeLater(std::move(garbage));
    }
}

void Disposal::giveBack() {
    freeLater(nullptr);
}

void Disposal::giveBackHere() {
    FreedMemory::giveBack();
}

void Disposal::freeLater(std::shared_ptr<const void> garbage) {
    m_worker =
        std::jthread([previous = std::move(m_worker), garbage = std::move(garbage)]() mutable {
            if (previous.joinable()) {
                previous.join();
            }
            garbage = nullptr;
            giveBackHere();
        });
}

} // namespace quarry
