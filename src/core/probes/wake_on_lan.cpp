#include "core/probes/wake_on_lan.h"

#include "core/async/stop_bridge.h" // detail::asOptional
#include "core/async/windowed.h"
#include "core/model/mac_address.h"

#include <cerrno>
#include <memory>
#include <set>

namespace quarry {

namespace {

constexpr auto kSendTimeout = std::chrono::milliseconds(1500);

WakeOnLAN::WoLError sendFailed(int error) {
    return {WakeOnLAN::WoLError::Kind::sendFailed, std::error_code(error, std::generic_category())};
}

WakeOnLAN::WoLError sendFailed(std::error_code error) {
    if (error == asio::error::operation_aborted)
        return {WakeOnLAN::WoLError::Kind::cancelled, {}};
    return {WakeOnLAN::WoLError::Kind::sendFailed, error};
}

// Runs `task` on the awaiting coroutine's executor, out of reach of the caller's cancellation.
template <typename T> asio::awaitable<T> ignoringCancellation(asio::awaitable<T> task) {
    auto value = co_await asio::co_spawn(
        co_await asio::this_coro::executor, async::detail::asOptional(std::move(task)),
        asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
    co_return std::move(*value);
}

asio::awaitable<void> ignoringCancellation(asio::awaitable<void> task) {
    co_await asio::co_spawn(
        co_await asio::this_coro::executor, std::move(task),
        asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
}

// One datagram on its own UDP socket, allowed to broadcast and to share its local endpoint.
asio::awaitable<Result<WakeOnLAN::Sent, WakeOnLAN::WoLError>>
sendOnce(WakeOnLAN::Packet packet, asio::ip::udp::endpoint destination) {
    const auto executor = co_await asio::this_coro::executor;
    asio::ip::udp::socket socket(executor);
    std::error_code error;
    socket.open(asio::ip::udp::v4(), error);
    if (error)
        co_return unexpected(sendFailed(error));
    socket.set_option(asio::socket_base::broadcast(true), error);
    socket.set_option(asio::socket_base::reuse_address(true), error);
    asio::steady_timer timer(executor, kSendTimeout);
    using namespace asio::experimental::awaitable_operators;
    const auto outcome =
        co_await (socket.async_send_to(asio::buffer(packet), destination, async::useNothrow) ||
                  timer.async_wait(async::useNothrow));
    if (outcome.index() == 1)
        co_return unexpected(WakeOnLAN::WoLError{WakeOnLAN::WoLError::Kind::timedOut, {}});
    const auto [sendError, bytes] = std::get<0>(outcome);
    if (sendError)
        co_return unexpected(sendFailed(sendError));
    if (bytes != packet.size())
        co_return unexpected(sendFailed(EMSGSIZE));
    co_return WakeOnLAN::Sent{};
}

} // namespace

asio::awaitable<void> WakeOnLAN::wakeAndCount(std::string mac, std::string broadcast,
                                              std::uint16_t port, std::shared_ptr<Counts> counts) {
    const auto outcome = co_await wake(std::move(mac), std::move(broadcast), port);
    if (outcome)
        ++counts->sent;
    else
        ++counts->failed;
}

std::optional<WakeOnLAN::Packet> WakeOnLAN::magicPacket(std::string_view mac) {
    const auto address = MACAddress::parse(mac);
    if (!address || address->kind() == MACAddress::Kind::multicast ||
        address->kind() == MACAddress::Kind::broadcast)
        return std::nullopt;
    Packet packet{};
    for (int i = 0; i < 6; ++i)
        packet[i] = 0xFF;
    for (int copy = 0; copy < 16; ++copy) {
        for (int i = 0; i < 6; ++i)
            packet[6 + copy * 6 + i] = address->bytes()[i];
    }
    return packet;
}

asio::awaitable<Result<WakeOnLAN::Sent, WakeOnLAN::WoLError>>
WakeOnLAN::wake(std::string mac, std::string broadcast, std::uint16_t port) {
    co_await asio::this_coro::throw_if_cancelled(false);
    const auto packet = magicPacket(mac);
    if (!packet || port == 0)
        co_return unexpected(WoLError{WoLError::Kind::invalidMAC, {}});
    std::error_code error;
    const auto address = asio::ip::make_address_v4(broadcast, error);
    if (error)
        co_return unexpected(sendFailed(EINVAL));
    co_return co_await ignoringCancellation(sendOnce(*packet, {address, port}));
}

asio::awaitable<WakeOnLAN::Counts> WakeOnLAN::wakeAll(std::vector<std::string> macs,
                                                      std::string broadcast, std::uint16_t port) {
    co_await asio::this_coro::throw_if_cancelled(false);
    const std::set<std::string> distinct(macs.begin(), macs.end());
    const auto texts =
        std::make_shared<const std::vector<std::string>>(distinct.begin(), distinct.end());
    auto counts = std::make_shared<Counts>();
    async::WindowBody body = [texts, counts, broadcast, port](std::size_t i) {
        // The coroutine owns copies of what it uses, not the lambda's captures.
        return wakeAndCount((*texts)[i], broadcast, port, counts);
    };
    // A window as wide as the list: every send starts at once.
    co_await ignoringCancellation(
        async::forEachWindowed(texts->size(), texts->size(), std::move(body)));
    co_return *counts;
}

} // namespace quarry
