#pragma once
// The page files the program carries: each a path key of the program's origin and the file's
// content as one Brotli stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pacewise::config {

struct EmbeddedPageFile {
  std::string_view path;  // "/index.html", "/assets/index-{hash}.js", ...
  const std::uint8_t* compressed;
  std::size_t compressed_size;
  std::size_t served_size;  // decompressed
};

struct PageFileTable {
  const EmbeddedPageFile* files = nullptr;
  std::size_t count = 0;

  const EmbeddedPageFile* begin() const { return files; }
  const EmbeddedPageFile* end() const { return files + count; }
  const EmbeddedPageFile* find(std::string_view path) const {
    for (const auto& file : *this) {
      if (file.path == path) return &file;
    }
    return nullptr;
  }
};

}  // namespace pacewise::config
