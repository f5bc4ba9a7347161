#pragma once
// One command call from the page, as the shell hands it to the program's handler.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/picked_names.h"

namespace pacewise {

// Answers a page call exactly once: either a JSON value (as JSON text) or one error text.
struct CommandReply {
  std::function<void(std::string json_text)> resolve;
  std::function<void(std::string error_text)> reject;
};

struct CommandCall {
  std::string name;
  nlohmann::json args = nlohmann::json::object();
  // The shell's resource folder resolver, asked when a command needs it; nullopt when it fails.
  std::function<std::optional<std::filesystem::path>()> resource_dir;
  // The names the page knows files by: the user's picks, for a path argument the page got from the
  // open dialog, and the files a command makes for the page; null where none are kept.
  std::shared_ptr<PickedNames> picked_names;
  // Whether the page may read this file anyway (the window's fs scope, the asset scope, the
  // user's picks), asked on the main thread only; null where the shell gives none, and then no
  // path is allowed.
  std::function<bool(const std::string& path)> page_may_read;
  // Hands a message to one of the page's channels (progress of a long command); callable from
  // any thread; empty where there is no page.
  std::function<void(std::uint64_t channel, const nlohmann::json& message)> emit_to_page;
  CommandReply reply;
};

// The shell's wording for a missing or ill-typed argument.
inline std::string invalid_argument_text(const std::string& command, const std::string& key,
                                         const std::string& problem) {
  return "invalid args `" + key + "` for command `" + command + "`: " + problem;
}
inline std::string missing_argument_text(const std::string& command, const std::string& key) {
  return invalid_argument_text(command, key, "command " + command + " missing required key " + key);
}
inline std::string wrong_argument_type_text(const std::string& command, const std::string& key,
                                            const std::string& expected, const nlohmann::json& found) {
  return invalid_argument_text(command, key,
                               "invalid type: expected " + expected + ", found " + found.type_name());
}

// Reads a text argument; on failure rejects the call with the shell's text and answers nullopt.
inline std::optional<std::string> take_text_argument(CommandCall& call, const std::string& key) {
  auto it = call.args.is_object() ? call.args.find(key) : call.args.end();
  if (!call.args.is_object() || it == call.args.end() || it->is_null()) {
    call.reply.reject(missing_argument_text(call.name, key));
    return std::nullopt;
  }
  if (!it->is_string()) {
    call.reply.reject(wrong_argument_type_text(call.name, key, "a string", *it));
    return std::nullopt;
  }
  return it->get<std::string>();
}

// Reads a path argument as the page shows it and answers the system's path of it (a pick whose
// name the page shows otherwise is mapped back); rejects the call as above, or with the picks'
// text when two picks clash.
inline std::optional<std::string> take_picked_path_argument(CommandCall& call, const std::string& key) {
  auto path = take_text_argument(call, key);
  if (!path || !call.picked_names) return path;
  auto system = call.picked_names->system_path(*path);
  if (!system) {
    call.reply.reject(system.error());
    return std::nullopt;
  }
  return std::move(*system);
}

// Reads a non-negative whole-number argument (an id), rejecting the call as above.
inline std::optional<std::uint64_t> take_id_argument(CommandCall& call, const std::string& key) {
  auto it = call.args.is_object() ? call.args.find(key) : call.args.end();
  if (!call.args.is_object() || it == call.args.end() || it->is_null()) {
    call.reply.reject(missing_argument_text(call.name, key));
    return std::nullopt;
  }
  if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
    call.reply.reject(wrong_argument_type_text(call.name, key, "a non-negative integer", *it));
    return std::nullopt;
  }
  return it->get<std::uint64_t>();
}

}  // namespace pacewise
