#pragma once
// The shell's check of one plugin command call against the window's grants, made before the
// plugin sees the call.
#include <string>
#include <vector>

#include "config/access_grants.h"

namespace pacewise::config {

enum class CallOrigin { local, remote };

struct GrantDecision {
  bool allowed = false;
  std::vector<Scope> scopes;  // handed to the plugin: the entries' command scopes, its own scope
  std::string refusal;        // the error text for the page when not allowed
};

GrantDecision check_grant(const AccessGrants& grants, const std::string& plugin, const std::string& command,
                          const std::string& window_label, CallOrigin origin);

}  // namespace pacewise::config
