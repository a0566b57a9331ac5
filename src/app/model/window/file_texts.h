#pragma once

#include "app/platform/file_dialogs.h"
#include "core/io/output_file.h"

#include <filesystem>
#include <string>

namespace quarry {

// The file types the window's dialogs offer for saved scans.
FileDialogs::FileType savedScanType();
FileDialogs::FileType jsonType();

// Why a file could not be written, in the current language, naming it.
std::string writeFailureText(const std::filesystem::path& file, const FileWriteFailure& failure);

} // namespace quarry
