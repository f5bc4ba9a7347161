/*
 * Decides one plugin command call from the grant tables the caller passes in, keeping no state of
 * its own. Plugin and command become one key; denied entries under it are tried first, then
 * allowed ones, and the scopes of those that apply are copied into the decision. A refusal carries
 * a text and no scopes.
 */
#include "config/grant_checker.h"

#include <algorithm>

#include "config/glob_pattern.h"

namespace pacewise::config {

namespace {

bool entry_applies(const GrantEntry& entry, const std::string& window_label, CallOrigin origin) {
  if (entry.local_only && origin != CallOrigin::local) return false;
  // One matching pattern is enough; an entry with no window patterns applies to no window.
  return std::any_of(entry.windows.begin(), entry.windows.end(),
                     [&](const std::string& pattern) { return wildcard_match(pattern, window_label); });
}

}  // namespace

GrantDecision check_grant(const AccessGrants& grants, const std::string& plugin, const std::string& command,
                          const std::string& window_label, CallOrigin origin) {
  GrantDecision decision;
  const std::string key = command_key(plugin, command);

  // Denials return at once, so an applicable denied entry wins over whatever is allowed under the
  // same key.
  if (auto denied = grants.denied_commands.find(key); denied != grants.denied_commands.end()) {
    for (const auto& entry : denied->second) {
      if (entry_applies(entry, window_label, origin)) {
        decision.refusal = key + " is denied for window \"" + window_label + "\"";
        return decision;
      }
    }
  }

  std::vector<const GrantEntry*> kept;
  if (auto allowed = grants.allowed_commands.find(key); allowed != grants.allowed_commands.end()) {
    for (const auto& entry : allowed->second) {
      if (entry_applies(entry, window_label, origin)) kept.push_back(&entry);
    }
  }
  if (kept.empty()) {
    decision.refusal = origin == CallOrigin::local
                           ? key + " not allowed: window \"" + window_label + "\" holds no grant for it"
                           : key + " not allowed: only the program's own page holds grants";
    return decision;
  }

  for (const GrantEntry* entry : kept) {
    // An entry without a scope still grants the command; it only adds nothing to hand over.
    if (!entry->scope) continue;
    if (auto scope = grants.command_scopes.find(*entry->scope); scope != grants.command_scopes.end()) {
      decision.scopes.push_back(scope->second);
    }
  }
  if (auto own = grants.plugin_scopes.find(plugin); own != grants.plugin_scopes.end()) {
    decision.scopes.push_back(own->second);
  }
  decision.allowed = true;
  return decision;
}

}  // namespace pacewise::config
