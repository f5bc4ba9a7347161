#pragma once
// Blocking HTTPS GET for the updater (run on its worker thread, never the main thread): only
// https, redirects included, certificates always checked.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace pacewise::shell::update {

struct TransferOptions {
  std::optional<std::string> ca_file;  // a CA bundle in place of the system's (tests)
};

struct TransferHandlers {
  // Once, before the first chunk: the announced length, when the server gave one.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  // Each received chunk; false stops the transfer.
  std::function<bool(std::string_view)> on_chunk;
};

Result<void> https_get(const std::string& url, const TransferOptions& options,
                       const TransferHandlers& handlers);

// The whole body of a small document (the feed), at most `limit` bytes.
Result<std::string> https_get_text(const std::string& url, const TransferOptions& options, std::size_t limit);

}  // namespace pacewise::shell::update
