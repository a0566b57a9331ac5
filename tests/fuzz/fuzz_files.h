#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

// Files for harnesses whose reader takes a path: one scratch folder per process, in memory
// when /dev/shm exists (the preferences store syncs every write), removed at exit.
namespace quarry::fuzz {

const std::filesystem::path& scratchFolder();

// Replaces `file` (under the scratch folder) with the bytes.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace quarry::fuzz
