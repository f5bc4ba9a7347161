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

// The bytes one answer carries: a closed range is read into memory, at most `max_in_memory`
// bytes of it (the media player asks for the rest); the whole file and open ranges stream.
struct AssetSpan {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive; 0 for an empty file
  std::uint64_t length = 0;
  bool in_memory = false;
};

// `range` as parse_asset_range answered it for a file of `size` bytes.
AssetSpan asset_span(const std::optional<AssetRange>& range, std::uint64_t size, std::uint64_t max_in_memory);

}  // namespace pacewise::shell
