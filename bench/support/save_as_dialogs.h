// File dialogs that answer every save with one file and every open with nothing.
#pragma once

#include "app/platform/file_dialogs.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace bench {

class SaveAs : public quarry::FileDialogs {
public:
    explicit SaveAs(std::filesystem::path file) : m_file(std::move(file)) {}
    std::optional<std::filesystem::path> chooseFileToOpen(const OpenRequest&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseFileToSave(const SaveRequest&) override {
        return m_file;
    }

private:
    std::filesystem::path m_file;
};

} // namespace bench
