/*
 * Turns one parsed request head into the VideoAnswer to send, without touching the socket itself.
 * The path is decoded, swapped for the system path when the context has picked names, checked as
 * text, opened, and checked again as the opened file resolved. Only then is the range read and the
 * response head written. A refusal at one of these steps returns early with a plain answer that
 * carries no file. On success the open descriptor moves into the answer, with the offset and count
 * of the body.
 */
#include "video_server/video_answer.h"

#include <cerrno>
#include <string>
#include <vector>

#include "common/ascii_text.h"
#include "platform/opened_file.h"
#include "video_server/byte_range.h"
#include "video_server/server_texts.h"
#include "video_server/video_paths.h"

namespace pacewise {

namespace {

VideoAnswer refuse(const VideoConnectionContext& context, int code, std::string_view reason,
                   const std::string& line) {
  context.write_refusal(line);
  return plain_answer(code, reason);
}

// Where a root is itself a link ("/home" on some systems), its files resolve below the link's
// target: the targets count as roots too. "/" never does, or a link there would admit every file.
const std::vector<std::string>& resolved_video_roots() {
  // Worked out at the first call and kept for the life of the process, so later requests do not
  // resolve the roots again.
  static const std::vector<std::string> roots = [] {
    std::vector<std::string> resolved;
    for (std::string_view root : posix_video_roots()) {
      platform::LocateAttempt located = platform::locate_file(std::string(root));
      if (!located.file || located.file->resolved_path == "/") continue;
      std::string folder = located.file->resolved_path + "/";
      // With /home linked to /var/home this adds "/var/home/"; a root that resolves to itself adds
      // nothing new.
      if (folder != root) resolved.push_back(std::move(folder));
    }
    return resolved;
  }();
  return roots;
}

}  // namespace

// The port is part of the match: on port 8080 "LocalHost:8080" passes, a bare "localhost" does
// not.
bool is_allowed_host(std::string_view host, std::uint16_t port) {
  std::string lower = ascii_lower(host);
  std::string suffix = ":" + std::to_string(port);
  return lower == "127.0.0.1" + suffix || lower == "localhost" + suffix;
}

VideoAnswer plain_answer(int code, std::string_view reason) {
  VideoAnswer answer;
  answer.text = plain_response_head(code, reason);
  answer.text.append(reason);
  return answer;
}

VideoAnswer answer_video_request(const RequestHead& head, const VideoConnectionContext& context) {
  std::string path = decode_request_path(head.path);
  std::string shown_path = printable_for_log(path);
  // shown_path was taken before this step, so log lines keep the name the client asked for, while
  // the checks below run on the system path.
  if (context.picked_names) {
    auto system = context.picked_names->system_path(path);
    if (!system) return refuse(context, 404, "Not found", "404 " + shown_path + ": " + system.error());
    path = std::move(*system);
  }

  if (head.hosts.size() != 1 || !is_allowed_host(head.hosts.front(), context.port)) {
    std::string host = head.hosts.empty() ? "none" : printable_for_log(head.hosts.front());
    if (head.hosts.size() > 1) host = std::to_string(head.hosts.size()) + " Host headers";
    return refuse(context, 403, "Forbidden", "403 Forbidden (Host " + host + "): " + shown_path);
  }
  // A root prefix alone proves little: "/home/../etc/x.mp4" begins with "/home/" and is stopped by
  // the ".." test.
  if (!is_in_allowed_video_roots(path) || has_parent_segment(path))
    return refuse(context, 403, "Forbidden", "403 Forbidden: " + shown_path);
  // File calls stop at a NUL, so "/home/a.txt" followed by a NUL and ".mp4" would pass the
  // extension test yet open a.txt.
  if (path.find('\0') != std::string::npos)
    return refuse(context, 403, "Forbidden", "403 Forbidden (NUL in path): " + shown_path);
  if (!is_absolute_local_path(path))
    return refuse(context, 403, "Forbidden", "403 Forbidden (not an absolute path here): " + shown_path);
  if (!has_video_extension(path))
    return refuse(context, 403, "Forbidden", "403 Forbidden (not a video file): " + shown_path);

  // A FIFO named like a video must not hang the server, and a link must not lead out of the
  // roots: the opened file itself is checked.
  platform::OpenAttempt opened = platform::open_regular_file_for_reading(path);
  if (!opened.file && opened.failure == platform::OpenFailure::not_a_regular_file)
    return refuse(context, 404, "Not found", "404 " + shown_path + ": not a regular file");
  // Out of descriptors the file is there all the same: a retry may get it, a 404 would say it is gone.
  if (!opened.file && (opened.error == EMFILE || opened.error == ENFILE))
    return refuse(context, 503, "Service Unavailable",
                  "503 " + shown_path + ": " + system_error_text(opened.error));
  if (!opened.file)
    return refuse(context, 404, "Not found", "404 " + shown_path + ": " + system_error_text(opened.error));
  const std::string& resolved = opened.file->resolved_path;
  // Link targets count only for the resolved path. With /home linked to /var/home, a request for
  // /home/a.mp4 passes here, while one that names /var/home/a.mp4 was refused above.
  const bool in_roots =
      is_in_allowed_video_roots(resolved) || is_below_any_folder(resolved, resolved_video_roots());
  if (!in_roots || !has_video_extension(resolved))
    return refuse(context, 403, "Forbidden",
                  "403 Forbidden (a link to " + printable_for_log(resolved) + "): " + shown_path);
  const std::uint64_t length = opened.file->size;
  // Must come before length - 1 below, which would wrap round to the largest 64-bit value.
  if (length == 0) return plain_answer(404, "Empty file");

  const std::string_view type = mime_type_for_path(path);
  const bool head_only = is_head_method(head.method);
  const std::string method = printable_for_log(head.method);

  std::uint64_t start = 0, end = length - 1;
  bool partial = false;
  if (head.range) {
    ByteRange r = parse_byte_range(*head.range, length, context.open_range_cap);
    // A result that ends before it starts means no usable range: the whole file is answered with
    // 200.
    if (r.end >= r.start) {
      partial = true;
      start = r.start;
      end = r.end;
    }
  }
  const std::uint64_t count = end - start + 1;

  VideoAnswer answer;
  if (partial) {
    context.write_log(method + " " + shown_path + " Range: " + printable_for_log(*head.range) +
                      " → 206 bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" +
                      std::to_string(length) + " (" + std::to_string(count) + " B)");
    answer.text = "HTTP/1.1 206 Partial Content\r\nContent-Type: " + std::string(type) +
                  "\r\nContent-Length: " + std::to_string(count) + "\r\nContent-Range: bytes " +
                  std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(length) +
                  "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n";
  } else {
    context.write_log(method + " " + shown_path + " (no Range) → 200 full (" + std::to_string(length) +
                      " B)");
    answer.text = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) +
                  "\r\nContent-Length: " + std::to_string(length) +
                  "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n";
  }
  // A HEAD request gets the same head, Content-Length included, but no file; the descriptor closes
  // with opened.
  if (head_only) return answer;
  // Handing over the open descriptor, not the path, means the body comes from the very file that
  // was checked.
  answer.file = std::move(opened.file->fd);
  answer.offset = start;
  answer.count = count;
  answer.shown_path = std::move(shown_path);
  return answer;
}

}  // namespace pacewise
