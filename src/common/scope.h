#pragma once
// An access scope of a grant: allowed and denied members, read by the plugin that checks its
// target against them ({"url": ...} or {"path": ...}).
#include <vector>

#include <nlohmann/json.hpp>

namespace pacewise {

struct Scope {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

}  // namespace pacewise
