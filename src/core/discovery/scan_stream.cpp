#include "core/discovery/scan_stream.h"

#include <utility>

namespace quarry {

ScanStream::ScanStream(Body body) : m_queue(std::make_shared<ScanEventQueue>()) {
    m_thread = std::jthread([queue = m_queue, body = std::move(body)](std::stop_token stop) {
        body(stop, *queue);
        queue->finish();
    });
}

ScanStream& ScanStream::operator=(ScanStream&& other) noexcept {
    if (this != &other) {
        close();
        m_queue = std::move(other.m_queue);
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

ScanStream::~ScanStream() {
    close();
}

void ScanStream::close() {
    if (!m_queue) {
        return;
    }
    m_thread.request_stop();
    m_queue->abandon();
    if (m_thread.joinable()) {
        // A consumer that lets go of the stream from inside the run (through its wake-up
        // callback) cannot wait for itself; the run still ends at its next checkpoint.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    m_queue.reset();
}

std::optional<ScanEvent> ScanStream::next() {
    return m_queue ? m_queue->pop() : std::nullopt;
}

std::vector<ScanEvent> ScanStream::takeAvailable() {
    return m_queue ? m_queue->takeAvailable() : std::vector<ScanEvent>{};
}

std::vector<ScanEvent> ScanStream::takeAvailable(std::size_t limit) {
    return m_queue ? m_queue->takeAvailable(limit) : std::vector<ScanEvent>{};
}

bool ScanStream::atEnd() const {
    return !m_queue || m_queue->atEnd();
}

void ScanStream::setWakeUp(std::function<void()> wakeUp) {
    if (m_queue) {
        m_queue->setWakeUp(std::move(wakeUp));
    }
}

void ScanStream::cancel() {
    m_thread.request_stop();
}

} // namespace quarry
