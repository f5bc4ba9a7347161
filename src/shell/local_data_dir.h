#pragma once
#include <filesystem>
#include <string>

namespace pacewise::shell {

// $XDG_DATA_HOME/{identifier}, or ~/.local/share/{identifier} when XDG_DATA_HOME is unset or not
// absolute.
std::filesystem::path local_data_dir_for(const std::string& identifier);
// $XDG_CACHE_HOME/{identifier}, or ~/.cache/{identifier}.
std::filesystem::path cache_dir_for(const std::string& identifier);

// Creates the folder (and missing parents) if needed; a new folder gets mode 0700. Throws
// std::runtime_error naming the folder when it cannot be created or is not a folder.
void create_private_folder(const std::filesystem::path& folder);

}  // namespace pacewise::shell
