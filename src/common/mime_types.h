#pragma once
// The one table of media types by file extension, for the page files, the asset protocol and
// the video server (which serves only the video entries).
#include <optional>
#include <string_view>

#include "common/ascii_text.h"

namespace pacewise {

struct MimeType {
  std::string_view extension;  // without the dot, lower case
  std::string_view type;
  bool video;
};

inline constexpr MimeType kMimeTypes[] = {
    {"html", "text/html", false},      {"js", "text/javascript", false},
    {"mjs", "text/javascript", false}, {"css", "text/css", false},
    {"svg", "image/svg+xml", false},   {"json", "application/json", false},
    {"png", "image/png", false},       {"jpg", "image/jpeg", false},
    {"jpeg", "image/jpeg", false},     {"gif", "image/gif", false},
    {"webp", "image/webp", false},     {"ico", "image/x-icon", false},
    {"woff2", "font/woff2", false},    {"woff", "font/woff", false},
    {"ttf", "font/ttf", false},        {"wasm", "application/wasm", false},
    {"txt", "text/plain", false},      {"map", "application/json", false},
    {"webm", "video/webm", true},      {"mp4", "video/mp4", true},
    {"m4v", "video/mp4", true},        {"mkv", "video/x-matroska", true},
    {"avi", "video/x-msvideo", true},  {"mov", "video/quicktime", true},
    {"ogg", "video/ogg", true},        {"ogv", "video/ogg", true},
};

inline constexpr std::string_view kOctetStream = "application/octet-stream";

// The entry of an extension (without the dot), matched as written or with ASCII letter case
// ignored; only video entries when `video_only`.
constexpr const MimeType* find_mime_type(std::string_view extension, bool ignore_case,
                                         bool video_only = false) {
  for (const MimeType& entry : kMimeTypes) {
    if (video_only && !entry.video) continue;
    if (ignore_case ? equals_ignoring_ascii_case(extension, entry.extension) : extension == entry.extension)
      return &entry;
  }
  return nullptr;
}

}  // namespace pacewise
