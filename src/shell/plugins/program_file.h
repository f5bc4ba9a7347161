#pragma once
// The running program's file, as it was named at start-up. After an update has replaced that
// file, /proc/self/exe still names the old (deleted) one, so a restart starts this path.
#include <filesystem>

namespace pacewise::shell {

const std::filesystem::path& running_program_file();

}  // namespace pacewise::shell
