/*
 * Works out what a request path means from its text alone, without touching the file system.
 * decode_request_path comes first, since the root, ".." and extension tests expect decoded text.
 * Each test covers one property, so a caller has to combine them. The escaped form for log lines
 * is for display, not for opening files.
 */
#include "video_server/video_paths.h"

#include <array>
#include <cstdio>
#include <utility>

#include "common/ascii_text.h"
#include "common/mime_types.h"
#include "common/utf8_text.h"

namespace pacewise {

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// The text after the last "." of the last path component; empty when there is none.
std::string_view extension_of(std::string_view path) {
  // Looking only past the last separator keeps a dot in a folder name out: "/tmp/a.mp4/clip" has
  // no extension.
  auto slash = path.find_last_of("/\\");
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace

std::string decode_request_path(std::string_view request_path) {
  std::string bytes;
  bytes.reserve(request_path.size());
  for (std::size_t i = 0; i < request_path.size(); ++i) {
    char c = request_path[i];
    // Both digits must exist: a "%4" at the very end stays as it is.
    if (c == '%' && i + 2 < request_path.size()) {
      int hi = ascii_hex_value(request_path[i + 1]);
      int lo = ascii_hex_value(request_path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        // Decoded bytes are not scanned again, so "%252F" gives "%2F", not "/".
        i += 2;
        continue;
      }
    }
    bytes.push_back(c);
  }
  // Converted only when all bytes are there, as one character may span several escapes: "%C3%A9"
  // is a single "é".
  std::string text = utf8_lossy(bytes);
  if (!text.empty() && text.front() == '/') text.erase(0, 1);
  return text;
}

std::vector<std::string_view> posix_video_roots() {
  return {"/home/", "/tmp/", "/media/", "/mnt/", "/run/", "/Users/"};
}

bool is_below_any_folder(std::string_view path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // The folder's final "/" keeps "/home2/a" from matching "/home/", and a folder does not count
    // as below itself.
    if (path.size() > folder.size() && path.substr(0, folder.size()) == folder) return true;
  }
  return false;
}

bool is_in_allowed_video_roots(std::string_view path) {
  for (std::string_view root : posix_video_roots()) {
    if (path.substr(0, root.size()) == root) return true;
  }
  return path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && is_separator(path[2]);
}

bool has_parent_segment(std::string_view path) {
  std::size_t start = 0;
  // start equals size() when the path ends in a separator; substr then gives an empty last
  // segment, not an error.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

bool is_absolute_local_path(std::string_view path) {
#ifdef _WIN32
  return path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && is_separator(path[2]);
#else
  return !path.empty() && path.front() == '/';
#endif
}

std::string_view mime_type_for_path(std::string_view path) {
  auto ext = extension_of(path);
  if (!is_valid_utf8(ext)) return kOctetStream;
  // Matched as written: a camera's ".MP4" plays, but with the generic type.
  const MimeType* found = find_mime_type(ext, false, true);
  return found ? found->type : kOctetStream;
}

bool has_video_extension(std::string_view path) {
  auto ext = extension_of(path);
  return find_mime_type(ext, true, true) != nullptr;
}

bool is_head_method(std::string_view method) {
  return equals_ignoring_ascii_case(method, "head");
}

std::string printable_for_log(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    // Without the unsigned cast, bytes from 0x80 up could be negative and count as below 0x20,
    // which would escape UTF-8 letters.
    if (u < 0x20 || u == 0x7F) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace pacewise
