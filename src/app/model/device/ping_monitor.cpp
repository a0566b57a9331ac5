#include "app/model/device/ping_monitor.h"

#include "core/model/ipv4.h"
#include "core/probes/icmp_pinger.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <numeric>

namespace quarry {

namespace {

std::vector<double> answered(const std::vector<std::optional<double>>& samples) {
    std::vector<double> out;
    for (const auto& s : samples) {
        if (s) {
            out.push_back(*s);
        }
    }
    return out;
}

} // namespace

PingMonitor::Ping PingMonitor::icmpPing() {
    return [](const std::string& ip, std::function<void(std::optional<double>)> done) {
        const auto address = IPv4::uint32(ip);
        ICMPPinger* pinger = address ? ICMPPinger::shared() : nullptr;
        if (pinger == nullptr) {
            done(std::nullopt);
            return;
        }
        pinger->ping(*address, std::chrono::seconds(1),
                     [done = std::move(done)](std::optional<ICMPPinger::Reply> reply) {
                         done(reply ? std::optional<double>(reply->rttMs) : std::nullopt);
                     });
    };
}

PingMonitor::PingMonitor(Ping ping, std::chrono::milliseconds pause, QObject* parent)
    : QObject(parent), m_ping(std::move(ping)) {
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setInterval(pause);
    connect(&m_pause, &QTimer::timeout, this, &PingMonitor::pingOnce);
}

PingMonitor::~PingMonitor() = default;

void PingMonitor::start(const std::string& ip) {
    if (m_trackedIP == ip) {
        return;
    }
    stop();
    m_trackedIP = ip;
    emit trackedIPChanged();
    pingOnce();
}

void PingMonitor::stop() {
    ++m_run;
    m_pause.stop();
    if (m_trackedIP) {
        m_trackedIP.reset();
        emit trackedIPChanged();
    }
    if (!m_samples.empty()) {
        m_samples.clear();
        emit samplesChanged();
    }
}

void PingMonitor::pingOnce() {
    if (!m_trackedIP) {
        return;
    }
    const std::uint64_t run = m_run;
    const std::string ip = *m_trackedIP;
    // The result may come from any thread: hop to the main thread through the application
    // object, which outlives every monitor, and find out there whether this one still exists.
    QPointer<PingMonitor> self(this);
    m_ping(ip, [self, run, ip](std::optional<double> rttMs) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, ip, rttMs] {
                if (self) {
                    self->record(run, ip, rttMs);
                }
            },
            Qt::QueuedConnection);
    });
}

void PingMonitor::record(std::uint64_t run, const std::string& ip, std::optional<double> rttMs) {
    if (run != m_run || m_trackedIP != ip) {
        return;
    }
    m_samples.push_back(rttMs);
    if (m_samples.size() > kMaxSamples) {
        m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(
                                                                   m_samples.size() - kMaxSamples));
    }
    emit samplesChanged();
    m_pause.start();
}

std::optional<double> PingMonitor::avgRTT() const {
    const auto values = answered(m_samples);
    if (values.empty()) {
        return std::nullopt;
    }
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

std::optional<double> PingMonitor::minRTT() const {
    const auto values = answered(m_samples);
    if (values.empty()) {
        return std::nullopt;
    }
    return *std::min_element(values.begin(), values.end());
}

std::optional<double> PingMonitor::maxRTT() const {
    const auto values = answered(m_samples);
    if (values.empty()) {
        return std::nullopt;
    }
    return *std::max_element(values.begin(), values.end());
}

double PingMonitor::lossRate() const {
    if (m_samples.empty()) {
        return 0.0;
    }
    const auto lost = std::count(m_samples.begin(), m_samples.end(), std::nullopt);
    return static_cast<double>(lost) / static_cast<double>(m_samples.size());
}

} // namespace quarry
