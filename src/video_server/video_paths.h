#pragma once
// What a request path means: its decoding, where it may point, and what it is served as.
#include <string>
#include <string_view>
#include <vector>

namespace pacewise {

// Percent-decodes the request path ("%" and two hex digits; any other "%" and "+" stay),
// turns the bytes into text (ill-formed UTF-8 becomes U+FFFD) and drops one leading "/".
std::string decode_request_path(std::string_view request_path);

// True when the path begins with one of the roots the server may serve from ("/home/",
// "/tmp/", "/media/", "/mnt/", "/run/", "/Users/", or a drive root such as "C:\").
bool is_in_allowed_video_roots(std::string_view path);

// The roots above that are folders of this system, each ending in "/".
std::vector<std::string_view> posix_video_roots();

// True when the path lies below one of the folders (each ending in "/").
bool is_below_any_folder(std::string_view path, const std::vector<std::string>& folders);

// True when a ".." segment (between "/" or "\" separators, or at either end) occurs.
bool has_parent_segment(std::string_view path);

// True when this platform's file calls read the path as absolute. Drive roots are
// absolute only on Windows; here "C:/x.mp4" would be looked up below the working folder.
bool is_absolute_local_path(std::string_view path);

// The Content-Type of the path's extension (exact, lower case), else application/octet-stream.
std::string_view mime_type_for_path(std::string_view path);

// True when the extension, in any letter case, is one of the video types of the table:
// cameras write names such as GX010001.MP4.
bool has_video_extension(std::string_view path);

// "HEAD" in any letter case.
bool is_head_method(std::string_view method);

// The path as it may appear in a log line: control characters written as \xNN, so a
// request cannot forge or split log lines.
std::string printable_for_log(std::string_view text);

}  // namespace pacewise
