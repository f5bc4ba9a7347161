// An asset address, a Range header and a file size from arbitrary bytes: the first eight bytes
// are the size, the rest is split at its first NUL into the address and the header. The
// address must decode to the path it encodes, a path outside the asset scope must never be
// let through, and no answer may reach past the file's last byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "config/app_context.h"
#include "config/path_scope.h"
#include "shell/asset_address.h"
#include "shell/asset_range.h"

namespace {

using namespace pacewise;

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr std::string_view kHome = "/home/driver";
constexpr std::string_view kPickedFolder = "/srv/picked";
constexpr std::string_view kPickedFile = "/srv/one.xrk";

const config::PathScopes& scopes() {
  static config::PathScopes* made = [] {
    auto* s =
        new config::PathScopes(std::string(kHome), config::app_context({}).security.asset_scope_allowed);
    s->add_picked_folder(kPickedFolder);
    s->add_picked_file(kPickedFile);
    return s;
  }();
  return *made;
}

bool within(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Where the built-in asset scope and the picks above reach.
bool in_reach(std::string_view path) {
  for (std::string_view root : {kHome, std::string_view("/tmp"), std::string_view("/media"),
                                std::string_view("/mnt"), std::string_view("/run"), kPickedFolder})
    if (path == root || within(path, root)) return true;
  return path == kPickedFile;
}

std::string percent_encode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void check_address(std::string_view address) {
  auto path = shell::asset_request_path(address, "asset");
  if (!path) return;
  check(path->find('\0') == std::string::npos);
  auto again = shell::asset_request_path("asset://localhost/" + percent_encode(*path) + "?t=1", "asset");
  check(again && *again == *path);
  if (scopes().asset_allows(*path)) {
    auto normal = config::normal_absolute_path(*path);
    check(normal.has_value() && in_reach(*normal));
  }
}

void check_range(const std::string& header, std::uint64_t size) {
  bool unsatisfiable = true;
  auto range = shell::parse_asset_range(header.c_str(), size, unsatisfiable);
  if (unsatisfiable) check(!range);
  if (range) {
    check(range->first < size);
    if (range->last) check(*range->last >= range->first && *range->last < size);
  }
  for (std::uint64_t max_in_memory : {std::uint64_t{1}, std::uint64_t{1000}, std::uint64_t{16} << 20}) {
    const shell::AssetSpan span = shell::asset_span(range, size, max_in_memory);
    check(span.length <= size);
    if (size == 0) {
      check(span.length == 0);
      continue;
    }
    check(span.first <= span.last && span.last < size && span.length == span.last - span.first + 1);
    if (span.in_memory) check(span.length <= max_in_memory);
    if (range) check(span.first == range->first);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t file_size = 0;
  const std::size_t head = size < 8 ? size : 8;
  std::memcpy(&file_size, data, head);
  // Sizes near the top of the range are kept so the arithmetic meets its edges.
  if ((file_size >> 63) == 0) file_size %= 1u << 20;
  std::string_view input(reinterpret_cast<const char*>(data) + head, size - head);
  const std::size_t split = input.find('\0');
  check_address(input.substr(0, split));
  if (split != std::string_view::npos) {
    std::string_view header = input.substr(split + 1);
    check_range(std::string(header.substr(0, header.find('\0'))), file_size);
  }
  return 0;
}
