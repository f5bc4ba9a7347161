#pragma once
// Debug forms of texts in diagnostic lines: "quoted" with '\' and '"' escaped, lists in
// brackets, optional folders as None or Some("...").
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pacewise::fof {

std::string debug_quoted(std::string_view text);
std::string debug_list(const std::vector<std::string>& items);
std::string debug_list(const std::vector<std::filesystem::path>& paths);
std::string debug_optional(const std::optional<std::filesystem::path>& path);

}  // namespace pacewise::fof
