#include "app/updater/app_version.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/updater/app_bundle.h"
#include "core/build_info.h"
#include "core/text/unicode_text.h"

namespace quarry {

namespace {

std::optional<std::string> cleanedValue(const nlohmann::json* info, const char* key) {
    if (info == nullptr || !info->is_object()) {
        return std::nullopt;
    }
    const auto it = info->find(key);
    if (it == info->end() || !it->is_string()) {
        return std::nullopt;
    }
    const auto trimmed = text::trimWhitespace(it->get_ref<const std::string&>());
    if (trimmed.empty() || trimmed.front() == '@') {
        return std::nullopt;
    }
    return std::string(trimmed);
}

} // namespace

AppVersion AppVersion::fromInfo(const nlohmann::json* info) {
    AppVersion version;
    version.shortVersion = cleanedValue(info, shortVersionKey).value_or("0.0.0");
    version.build = cleanedValue(info, buildKey);
    return version;
}

AppVersion AppVersion::ofExecutableFolder(const std::filesystem::path& folder) {
    const auto bundle = app_bundle::runningBundle(folder);
    if (!bundle) {
        const nlohmann::json compiledIn{{shortVersionKey, build_info::kVersion},
                                        {buildKey, build_info::kBuild}};
        return fromInfo(&compiledIn);
    }
    const auto info = app_bundle::readInfo(*bundle);
    const bool ours =
        info && info->value(app_bundle::identifierKey, nlohmann::json()) == app_bundle::identifier;
    return ours ? fromInfo(&*info) : fromInfo(nullptr);
}

const AppVersion& AppVersion::current() {
    static const AppVersion version = [] {
        std::error_code error;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        return ofExecutableFolder(error ? std::filesystem::path() : executable.parent_path());
    }();
    return version;
}

std::string AppVersion::line() const {
    std::string text = "Quarrymap " + shortVersion;
    if (build) {
        text += " (" + *build + ")";
    }
    return text;
}

bool AppVersion::isRequested(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& a) { return a == "--version" || a == "-v"; });
}

void AppVersion::runIfRequested(const std::vector<std::string>& arguments) {
    if (!isRequested(arguments)) {
        return;
    }
    const std::string text = current().line() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::exit(0);
}

} // namespace quarry
