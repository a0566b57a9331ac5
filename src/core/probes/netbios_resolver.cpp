#include "core/probes/netbios_resolver.h"

#include "core/async/timeout.h"

#include <chrono>
#include <random>
#include <string_view>

namespace quarry {

namespace {

constexpr std::size_t headerLength = 12;
constexpr std::size_t resourceFieldsLength = 10; // type, class, time to live, data length
constexpr std::size_t nameEntryLength = 18;      // 15 name bytes, suffix, 2 flag bytes
constexpr std::size_t nameTextLength = 15;
// Room for the largest table a count byte can announce (255 entries) and its statistics.
constexpr std::size_t receiveBufferLength = 8192;

// The 15 name bytes as text, without the padding spaces and NULs at either end; nothing when a
// byte is not ASCII or nothing is left.
std::optional<std::string> entryName(std::span<const std::uint8_t> bytes) {
    for (const auto byte : bytes) {
        if (byte > 0x7F) {
            return std::nullopt;
        }
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto isPadding = [](char c) { return c == ' ' || c == '\0'; };
    while (!text.empty() && isPadding(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isPadding(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return std::string(text);
}

std::uint16_t freshTransactionID() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<std::uint16_t>(
        std::uniform_int_distribution<unsigned>(0, 0xFFFF)(generator));
}

// Sends the query and waits for one datagram from the connected peer; nothing on any error.
asio::awaitable<std::optional<NetBIOSResolver::Result>>
exchange(asio::ip::udp::socket& socket,
         std::array<std::uint8_t, NetBIOSResolver::queryLength> query) {
    auto [sendError, sent] = co_await socket.async_send(asio::buffer(query), async::useNothrow);
    if (sendError) {
        co_return std::nullopt;
    }
    std::array<std::uint8_t, receiveBufferLength> reply;
    auto [receiveError, received] =
        co_await socket.async_receive(asio::buffer(reply), async::useNothrow);
    if (receiveError || received == 0) {
        co_return std::nullopt;
    }
    co_return NetBIOSResolver::parseResponse(std::span(reply.data(), received));
}

} // namespace

std::array<std::uint8_t, NetBIOSResolver::queryLength>
NetBIOSResolver::buildQuery(std::uint16_t transactionID) {
    std::array<std::uint8_t, queryLength> query{};
    query[0] = static_cast<std::uint8_t>(transactionID >> 8);
    query[1] = static_cast<std::uint8_t>(transactionID & 0xFF);
    query[5] = 1; // one question; flags and the other counts stay 0
    query[12] = 0x20;
    // "*" followed by fifteen NULs, each byte as two letters 'A' + nibble.
    query[13] = 'C';
    query[14] = 'K';
    for (std::size_t i = 15; i < 45; ++i) {
        query[i] = 'A';
    }
    query[45] = 0x00;
    query[47] = 0x21; // NBSTAT
    query[49] = 0x01; // IN
    return query;
}

bool NetBIOSResolver::skipName(std::span<const std::uint8_t> data, std::size_t& offset) {
    while (true) {
        if (offset >= data.size()) {
            return false;
        }
        const std::uint8_t length = data[offset];
        if (length == 0) {
            offset += 1;
            return true;
        }
        if (length >= 0xC0) {
            // A compression pointer ends the name; it is not followed.
            if (offset + 2 > data.size()) {
                return false;
            }
            offset += 2;
            return true;
        }
        offset += 1 + length;
    }
}

std::optional<NetBIOSResolver::Result>
NetBIOSResolver::parseResponse(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < headerLength) {
        return std::nullopt;
    }
    const unsigned questions = (unsigned(datagram[4]) << 8) | datagram[5];
    std::size_t offset = headerLength;
    for (unsigned i = 0; i < questions; ++i) {
        if (!skipName(datagram, offset)) {
            return std::nullopt;
        }
        offset += 4; // type and class
        if (offset > datagram.size()) {
            return std::nullopt;
        }
    }
    if (!skipName(datagram, offset)) {
        return std::nullopt;
    }
    const std::size_t countAt = offset + resourceFieldsLength;
    if (countAt >= datagram.size() || datagram[countAt] == 0) {
        return std::nullopt;
    }
    const std::size_t count = datagram[countAt];
    const std::size_t tableAt = countAt + 1;
    if (count * nameEntryLength > datagram.size() - tableAt) {
        return std::nullopt;
    }

    Result result;
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = datagram.subspan(tableAt + i * nameEntryLength, nameEntryLength);
        auto name = entryName(entry.first(nameTextLength));
        if (!name) {
            continue;
        }
        const std::uint8_t suffix = entry[nameTextLength];
        const bool group = (entry[nameTextLength + 1] & 0x80) != 0;
        if (suffix == 0x00 && !group) {
            if (!result.computerName) {
                result.computerName = std::move(name);
            }
        } else if (suffix == 0x00 || suffix == 0x1B || suffix == 0x1C) {
            if (!result.workgroup) {
                result.workgroup = std::move(name);
            }
        }
    }
    if (!result.computerName && !result.workgroup) {
        return std::nullopt;
    }
    return result;
}

asio::awaitable<std::optional<NetBIOSResolver::Result>> NetBIOSResolver::resolve(std::string ip) {
    asio::error_code error;
    const auto address = asio::ip::make_address_v4(ip, error);
    if (error) {
        co_return std::nullopt;
    }
    asio::ip::udp::socket socket(co_await asio::this_coro::executor);
    socket.open(asio::ip::udp::v4(), error);
    if (!error) {
        // Connected, so the kernel passes on only datagrams from the host asked, and an ICMP
        // port unreachable ends the receive at once.
        socket.connect({address, 137}, error);
    }
    if (error) {
        co_return std::nullopt;
    }
    auto result = co_await async::withTimeout(exchange(socket, buildQuery(freshTransactionID())),
                                              std::chrono::milliseconds(timeoutMs));
    socket.close(error);
    co_return result;
}

} // namespace quarry
