#include "core/text/shown_file_name.h"

namespace quarry {

std::string shownFileName(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    return name.empty() ? file.string() : name;
}

} // namespace quarry
