#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// The live latency of one inspected device: pings the tracked address once, waits a second,
// and again, keeping the last 60 results. Lives on the main thread; the ping runs elsewhere and
// its result comes back through a queued call, tagged with the run it belongs to so that a late
// answer for an address no longer tracked is dropped.
class PingMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kMaxSamples = 60;

    // Pings one address and calls `done` exactly once, from any thread, with the round-trip time
    // in milliseconds or nothing (no answer in time, no ICMP facility, failed send).
    using Ping = std::function<void(const std::string& ip,
                                    std::function<void(std::optional<double> rttMs)> done)>;

    // One ICMP echo through the shared pinger with the scan's reply time-out (one second).
    static Ping icmpPing();

    explicit PingMonitor(Ping ping = icmpPing(),
                         std::chrono::milliseconds pause = std::chrono::seconds(1),
                         QObject* parent = nullptr);
    ~PingMonitor() override;

    void start(const std::string& ip);
    void stop();

    const std::vector<std::optional<double>>& samples() const { return m_samples; }
    const std::optional<std::string>& trackedIP() const { return m_trackedIP; }
    std::optional<double> avgRTT() const;
    std::optional<double> minRTT() const;
    std::optional<double> maxRTT() const;
    double lossRate() const;

signals:
    void trackedIPChanged();
    void samplesChanged();

private:
    void pingOnce();
    void record(std::uint64_t run, const std::string& ip, std::optional<double> rttMs);

    Ping m_ping;
    QTimer m_pause;
    std::vector<std::optional<double>> m_samples;
    std::optional<std::string> m_trackedIP;
    std::uint64_t m_run = 0; // bumped by every start and stop; stale results carry an older value
};

} // namespace quarry
