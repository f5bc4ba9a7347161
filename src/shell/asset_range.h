#pragma once
// How the asset protocol answers a Range header: one range "bytes=a-b", "bytes=a-" or
// "bytes=-n"; a start past the end or an empty suffix is unsatisfiable (416), and anything else
// it does not understand gets the whole file.
#include <cstdint>
#include <optional>

namespace pacewise::shell {

struct AssetRange {
  std::uint64_t first;
  std::optional<std::uint64_t> last;  // inclusive; open-ended when absent
};

// nullopt serves the whole file, or answers 416 when `unsatisfiable` is set. `header` may be
// null (no Range header).
std::optional<AssetRange> parse_asset_range(const char* header, std::uint64_t size, bool& unsatisfiable);

}  // namespace pacewise::shell
