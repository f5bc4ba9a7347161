#pragma once
// The page files as the program's origin serves them: decompressed once on first request, looked
// up by path, with the page shell standing in for the routes of the single-page interface.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/page_files.h"

namespace pacewise::shell {

struct PageAsset {
  std::shared_ptr<const std::string> content;
  std::string mime_type;
};

// Decompresses one Brotli stream that must decode to exactly `served_size` bytes.
std::optional<std::string> brotli_decompress(const std::uint8_t* data, std::size_t size,
                                             std::size_t served_size);

// The MIME type of a served file by its extension ("application/octet-stream" when unknown).
std::string mime_type_for(std::string_view path);

class PageAssets {
 public:
  // Serves the embedded table, or (a test seam) the files of `folder` when it is set.
  explicit PageAssets(config::PageFileTable table, std::optional<std::string> folder = std::nullopt);

  // `path` as requested ("/", "/index.html", "/assets/index-x.js", "/sessions/4"); nullopt when
  // nothing is there. A path without an extension in its last segment is a route of the page and
  // answers the page shell.
  std::optional<PageAsset> find(std::string_view path) const;

 private:
  std::optional<PageAsset> load(std::string_view key) const;
  std::optional<PageAsset> load_from_folder(std::string_view key) const;

  config::PageFileTable table_;
  std::optional<std::string> folder_;
  mutable std::mutex mutex_;
  mutable std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> cache_;
};

}  // namespace pacewise::shell
