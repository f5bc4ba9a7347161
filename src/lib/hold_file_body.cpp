/*
 * Turns a file and two optional texts into a held body that the page can name by a number. The
 * arguments are read in turn, and the first bad one ends the command with its rejection already
 * sent, so no second answer follows.
 */
#include "lib/hold_file_body.h"

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/file_body.h"
#include "common/held_bodies.h"

namespace pacewise {

namespace {

// An optional text argument: "" when it is absent; nullopt (the call rejected) when ill-typed.
std::optional<std::string> take_optional_text(CommandCall& call, const char* key) {
  auto it = call.args.find(key);
  // An explicit null counts as absent, while a number such as 5 is rejected.
  if (it == call.args.end() || it->is_null()) return std::string();
  if (!it->is_string()) {
    call.reply.reject(wrong_argument_type_text(call.name, key, "a string", *it));
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace

void hold_file_body_command(CommandCall call) {
  auto path = take_picked_path_argument(call, "filePath");
  if (!path) return;
  auto head = take_optional_text(call, "head");
  if (!head) return;
  auto tail = take_optional_text(call, "tail");
  if (!tail) return;
  auto body = FileBody::make(*path, std::move(*head), std::move(*tail));
  if (!body) {
    // Quotes the argument as the page sent it; the path in use may be its translation.
    call.reply.reject("File not found: " + call.args.at("filePath").get<std::string>());
    return;
  }
  // Read first, because the next step moves the body away.
  const std::uint64_t file_size = (*body)->file_size();
  const std::uint64_t handle = HeldBodies::instance().hold(std::move(*body));
  call.reply.resolve(nlohmann::json{{"handle", handle}, {"fileSize", file_size}}.dump());
}

}  // namespace pacewise
