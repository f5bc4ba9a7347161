#pragma once
// Where the running program lies: the program's own resources (the device library, ffmpeg,
// companion files) are looked for there.
#include <filesystem>
#include <optional>

namespace pacewise::platform {

// The running program's file, when the system can tell it.
std::optional<std::filesystem::path> executable_path();

// The folder of the running program's file, when the system can tell it.
std::optional<std::filesystem::path> executable_folder();

}  // namespace pacewise::platform
