/*
 * Answers requests for page files with their bytes and MIME type, from a table of
 * Brotli-compressed files or, when a folder is set, straight from disk. A lookup tries the
 * requested path first and falls back to the page shell only for paths without an extension. Table
 * files are decompressed on first use and kept in a cache that concurrent requests share under one
 * mutex.
 */
#include "shell/page_assets.h"

#include <brotli/decode.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "common/mime_types.h"
#include "config/path_scope.h"

namespace pacewise::shell {

namespace {

constexpr std::string_view kPageShell = "/index.html";

std::string_view extension_of(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = last.rfind('.');
  // Only the last segment is searched, so a dot in a folder name does not count: "/v1.2/sessions"
  // has no extension, "/assets/index-x.js" gives ".js".
  return dot == std::string_view::npos ? std::string_view() : last.substr(dot);
}

}  // namespace

std::optional<std::string> brotli_decompress(const std::uint8_t* data, std::size_t size,
                                             std::size_t served_size) {
  std::string out(served_size, '\0');
  std::size_t decoded = served_size;
  // One spare byte would tell a stream that is longer than recorded; exact size is required.
  if (served_size == 0) {
    std::uint8_t spare;
    decoded = 1;
    auto result = BrotliDecoderDecompress(size, data, &decoded, &spare);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != 0) return std::nullopt;
    return out;
  }
  auto result = BrotliDecoderDecompress(size, data, &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  // A longer stream fails for lack of room in the buffer, while a shorter one succeeds with a
  // smaller count, so both checks are needed.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != served_size) return std::nullopt;
  return out;
}

std::string mime_type_for(std::string_view path) {
  std::string_view extension = extension_of(path);
  if (!extension.empty()) extension.remove_prefix(1);  // the dot
  const MimeType* found = find_mime_type(extension, true);
  return std::string(found ? found->type : kOctetStream);
}

PageAssets::PageAssets(config::PageFileTable table, std::optional<std::string> folder)
    : table_(table), folder_(std::move(folder)) {}

std::optional<PageAsset> PageAssets::find(std::string_view path) const {
  if (path.empty() || path == "/") return load(kPageShell);
  if (auto asset = load(path)) return asset;
  // "/sessions/4" gets the shell, but a missing "/assets/old.js" stays not found instead of being
  // answered with HTML.
  if (extension_of(path).empty()) return load(kPageShell);
  return std::nullopt;
}

std::optional<PageAsset> PageAssets::load(std::string_view key) const {
  if (folder_) return load_from_folder(key);
  const config::EmbeddedPageFile* file = table_.find(key);
  if (!file) return std::nullopt;
  // Held through decompression as well, so simultaneous first requests for a file do the work
  // once.
  std::lock_guard lock(mutex_);
  for (const auto& [cached_key, content] : cache_) {
    if (cached_key == key) return PageAsset{content, mime_type_for(key)};
  }
  auto content = brotli_decompress(file->compressed, file->compressed_size, file->served_size);
  if (!content) return std::nullopt;
  auto shared = std::make_shared<const std::string>(std::move(*content));
  // Only keys found in the table get here, which bounds the cache by the table's size.
  cache_.emplace_back(std::string(key), shared);
  return PageAsset{shared, mime_type_for(key)};
}

std::optional<PageAsset> PageAssets::load_from_folder(std::string_view key) const {
  auto normal = config::normal_absolute_path(key);
  if (!normal) return std::nullopt;
  std::string file = *folder_ + *normal;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file sets failbit on the output stream, not badbit here, so it is served as empty
  // content.
  if (in.bad()) return std::nullopt;
  return PageAsset{std::make_shared<const std::string>(content.str()), mime_type_for(key)};
}

}  // namespace pacewise::shell
