#include "core/probes/icmp_pinger.h"

#include "core/async/blocking_pool.h"
#include "core/probes/received_datagram.h"
#include "core/probes/resume_once.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <pthread.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace quarry {

namespace {

constexpr int kBufferBytes = 1 << 20;
constexpr auto kRetryPause = std::chrono::milliseconds(2);
// How long a single ping waits for room in a full send buffer.
constexpr auto kPingPatience = std::chrono::milliseconds(200);
// How long a sweep's request waits for room. On a large directly attached subnet every request
// to an address that does not exist waits in the kernel for its neighbour look-up (3
// solicitations, 1 s apart) and counts against the socket's send buffer, which drains only as
// those look-ups fail, and the kernel's neighbour table (shared by the whole machine) fills
// up, which current kernels report as ENOBUFS too. Both are back-pressure: the sweep slows to
// what the network takes. Only a send that finds no room for this long counts as failed.
constexpr auto kSweepPatience = std::chrono::seconds(10);
constexpr int kProgressStep = 16;
constexpr std::chrono::microseconds kMinWakeInterval{1000};

bool bufferFull(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS;
}

std::uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ULL +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

// Whether a refused send means "the system will not let this packet out" (no route, a
// firewall, a full neighbour table) rather than a fault of the socket.
bool refusedByKernel(int error) {
    switch (error) {
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case EPERM:  // nftables/iptables output rule
    case EACCES: // prohibit route
    case EINVAL: // a blackhole route; a full neighbour table on older kernels
        return true;
    default:
        return false;
    }
}

} // namespace

std::string ICMPPinger::PingerError::description() const {
    return std::strerror(code);
}

ICMPPinger* ICMPPinger::shared() {
    return opened().first;
}

std::optional<ICMPPinger::PingerError> ICMPPinger::sharedError() {
    return opened().second;
}

const ICMPPinger::Opened& ICMPPinger::opened() {
    static const Opened state = []() -> Opened {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0)
            return {nullptr, ICMPPinger::PingerError{errno}};
        const int buffer = kBufferBytes;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        const int on = 1;
        setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

        // The kernel puts the socket's "port" into every request as its identifier: ask for
        // ours, and take the kernel's when ours is taken.
        std::random_device random;
        const auto preferred = static_cast<std::uint16_t>((getpid() & 0xFFFF) ^ (random() % 4096));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(preferred);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            local.sin_port = 0;
            bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        socklen_t length = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        // Never destroyed: its thread runs until the process ends.
        return {new ICMPPinger(fd, ntohs(local.sin_port)), std::nullopt};
    }();
    return state;
}

ICMPPinger::ICMPPinger(int fd, std::uint16_t ident)
    : m_fd(fd), m_table(ident, static_cast<std::uint16_t>(std::random_device{}())),
      m_readable(m_io, fd) {
    armReceive();
    std::thread([this] {
        pthread_setname_np(pthread_self(), "quarrymap.icmp");
        auto work = asio::make_work_guard(m_io);
        m_io.run();
    }).detach();
}

std::uint32_t ICMPPinger::paceFor(std::size_t count) {
    if (count <= 1024)
        return 1500;
    return std::max<std::uint32_t>(300, static_cast<std::uint32_t>(1'500'000 / count));
}

void ICMPPinger::armReceive() {
    m_readable.async_wait(asio::posix::descriptor_base::wait_read,
                          [this](const std::error_code& ec) {
                              if (!ec)
                                  drain();
                              armReceive();
                          });
}

void ICMPPinger::drain() {
    std::array<std::uint8_t, 2048> buffer{};
    for (;;) {
        const auto datagram = ReceivedDatagram::receive(m_fd, buffer);
        if (!datagram) {
            if (datagram.error() == std::errc::interrupted)
                continue;
            return;
        }
        const std::uint64_t now = monotonicNs();
        if (!datagram->sender)
            continue;
        m_table.deliver({buffer.data(), datagram->size}, datagram->sender->address, datagram->ttl,
                        now);
    }
}

asio::awaitable<ICMPPinger::SendOutcome>
ICMPPinger::send(std::uint32_t address, IcmpEchoTable::Owner owner, Clock::duration patience) {
    const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
    const auto request = m_table.prepare(address, owner, monotonicNs());
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(address);
    const Clock::time_point giveUp = Clock::now() + patience;
    asio::steady_timer pause(co_await asio::this_coro::executor);
    int error = 0;
    for (;;) {
        if (sendto(m_fd, request.bytes.data(), request.bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(&destination), sizeof destination) >= 0)
            co_return SendOutcome::sent;
        error = errno;
        if (!bufferFull(error) || Clock::now() >= giveUp)
            break;
        if (async::stopRequested(cancellation)) {
            m_table.forget(request.sequence);
            co_return SendOutcome::cancelled;
        }
        pause.expires_after(kRetryPause);
        co_await pause.async_wait(async::useNothrow);
    }
    m_table.forget(request.sequence);
    co_return refusedByKernel(error) ? SendOutcome::rejected : SendOutcome::failed;
}

asio::awaitable<ICMPPinger::SweepReport>
ICMPPinger::sweep(std::vector<std::uint32_t> addresses, Clock::duration replyTimeout,
                  std::optional<std::uint32_t> paceMicroseconds, ReplyCallback onReply,
                  ProgressCallback onProgress) {
    SweepReport report;
    if (addresses.empty())
        co_return report;
    co_await asio::this_coro::throw_if_cancelled(false);
    const IcmpEchoTable::Owner owner = m_table.addOwner(std::move(onReply));
    try {
        // A pace of 0 would divide the schedule by zero: the fastest pace is 1 µs.
        const std::uint32_t pace =
            std::max<std::uint32_t>(1, paceMicroseconds.value_or(paceFor(addresses.size())));
        co_await sendAll(addresses, replyTimeout, pace, owner, onProgress, report);
    } catch (...) {
        m_table.removeOwner(owner);
        throw;
    }
    // Whatever way the sweep ended, its registration and its requests in flight go.
    report.replies = m_table.removeOwner(owner);
    co_return report;
}

asio::awaitable<void> ICMPPinger::sendAll(const std::vector<std::uint32_t>& addresses,
                                          Clock::duration replyTimeout,
                                          std::uint32_t paceMicroseconds,
                                          IcmpEchoTable::Owner owner,
                                          const ProgressCallback& onProgress, SweepReport& report) {
    const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
    const auto pace = std::chrono::microseconds(paceMicroseconds);
    asio::steady_timer timer(co_await asio::this_coro::executor);
    // Each send has its slot on a fixed schedule, so the time a send and a wake-up take does not
    // add up over the sweep. At paces under a millisecond the sends of one millisecond go out
    // together: the rate stays the same, and the wake-ups, which cost more than the sends
    // themselves, are fewer.
    const std::size_t sendsPerWake = std::max<std::size_t>(1, kMinWakeInterval / pace);
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (async::stopRequested(cancellation))
            co_return;
        switch (co_await send(addresses[i], owner, kSweepPatience)) {
        case SendOutcome::cancelled:
            co_return;
        case SendOutcome::sent:
            ++report.sent;
            break;
        case SendOutcome::rejected:
            ++report.rejected;
            break;
        case SendOutcome::failed:
            ++report.failed;
            break;
        }
        if (onProgress && (i + 1) % kProgressStep == 0)
            onProgress(static_cast<int>(i + 1));
        if ((i + 1) % sendsPerWake == 0 || i + 1 == addresses.size()) {
            timer.expires_at(start + pace * static_cast<long>(i + 1));
            co_await timer.async_wait(async::useNothrow);
        }
    }
    if (async::stopRequested(cancellation))
        co_return;
    if (onProgress)
        onProgress(static_cast<int>(addresses.size()));
    timer.expires_after(replyTimeout);
    co_await timer.async_wait(async::useNothrow);
}

void ICMPPinger::ping(std::uint32_t address, Clock::duration timeout,
                      std::function<void(std::optional<Reply>)> done) {
    asio::co_spawn(m_io, pingTask(address, timeout, std::move(done)), asio::detached);
}

asio::awaitable<void> ICMPPinger::pingTask(std::uint32_t address, Clock::duration timeout,
                                           std::function<void(std::optional<Reply>)> done) {
    auto once = std::make_shared<ResumeOnce>();
    auto finish = std::make_shared<std::function<void(std::optional<Reply>)>>(std::move(done));
    const IcmpEchoTable::Owner owner = m_table.addOwner([once, finish](const Reply& reply) {
        if (once->claim())
            (*finish)(reply);
    });
    if (co_await send(address, owner, kPingPatience) != SendOutcome::sent && once->claim())
        (*finish)(std::nullopt);
    // The registration lasts the whole time-out, whatever happened, so that a reply to this
    // request can never be taken for another's.
    asio::steady_timer timer(m_io, timeout);
    co_await timer.async_wait(async::useNothrow);
    if (once->claim())
        (*finish)(std::nullopt);
    m_table.removeOwner(owner);
}

asio::awaitable<std::optional<ICMPPinger::Reply>> ICMPPinger::ping(std::uint32_t address,
                                                                   Clock::duration timeout) {
    if (async::stopRequested(co_await asio::this_coro::cancellation_state))
        co_return std::nullopt;
    // The same claim-once hand-off as an awaited blocking call: the pinger's answer or the
    // caller's cancellation, whichever comes first, resumes the caller on its own executor.
    auto initiate = [this, address, timeout](auto handler) {
        using Call = async::detail::BlockingCall<Reply, decltype(handler)>;
        auto call = std::make_shared<Call>(std::move(handler));
        call->listenForCancellation(call);
        ping(address, timeout, [call](std::optional<Reply> reply) { call->complete(call, reply); });
    };
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable),
                                            void(std::optional<Reply>)>(std::move(initiate),
                                                                        asio::use_awaitable);
}

} // namespace quarry
