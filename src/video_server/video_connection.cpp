/*
 * Serves one client connection from its request to the close, on blocking calls.
 * handle_video_connection puts the socket under a guard and runs RequestServer, which reads the
 * head, checks Host and path, opens the file, checks where it resolved and sends the response
 * head. The body then goes out through copy_range_to_stream. Requests that fail a check get a
 * short plain response and a refusal line, while a failed read of the request or the file comes
 * back as an error in the Result. Whatever the outcome, close_connection runs last.
 */
#include "video_server/video_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "common/ascii_text.h"
#include "platform/opened_file.h"
#include "platform/unique_fd.h"
#include "video_server/byte_range.h"
#include "video_server/socket_io.h"
#include "video_server/video_paths.h"

namespace pacewise {

namespace {

// Each sendfile call moves at most this much, so a write time-out is noticed between calls.
constexpr std::size_t kSendChunk = 4 * 1024 * 1024;

// 1500 ms becomes 1 s and 500000 µs, as tv_usec has to stay below one million. Zero would mean no
// time-out at all.
void set_socket_time(int fd, int option, std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  (void)::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);  // without it, go on as is
}

struct Refusal {
  int code;
  std::string_view reason;
};

// Handles a single request. It borrows both the socket and the context: it does not close fd_, and
// the context must outlive it.
class RequestServer {
 public:
  RequestServer(int fd, const VideoConnectionContext& context) : fd_(fd), context_(context) {}

  Result<void> serve() {
    HeadReadResult read = read_request_head(fd_, context_.limits);
    switch (read.outcome) {
      case HeadOutcome::nothing:
        return {};
      case HeadOutcome::failed:
        return ErrorText{read.error};
      case HeadOutcome::line_too_long:
        log_refusal("414 request line too long");
        return send_plain_response(fd_, 414, "URI Too Long");
      case HeadOutcome::headers_too_large:
        log_refusal("431 request headers too large");
        return send_plain_response(fd_, 431, "Request Header Fields Too Large");
      case HeadOutcome::timed_out:
        log_refusal("408 request not received in time");
        return send_plain_response(fd_, 408, "Request Timeout");
      case HeadOutcome::complete:
        break;
    }
    const RequestHead& head = read.head;

    // From here a send that stays blocked for write_timeout fails with EAGAIN, so a stalled client
    // cannot hold the thread for good.
    set_socket_time(fd_, SO_SNDTIMEO, context_.write_timeout);
    int one = 1;
    (void)::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    path_ = decode_request_path(head.path);
    shown_path_ = printable_for_log(path_);

    // Testing the count first keeps front() off an empty list, and two Host headers are refused
    // even when both match.
    if (head.hosts.size() != 1 || !is_allowed_host(head.hosts.front(), context_.port)) {
      std::string host = head.hosts.empty() ? "none" : printable_for_log(head.hosts.front());
      if (head.hosts.size() > 1) host = std::to_string(head.hosts.size()) + " Host headers";
      return refuse({403, "Forbidden"}, "403 Forbidden (Host " + host + "): " + shown_path_);
    }
    // The text is checked before the file system is touched. The ".." test is needed since
    // "/tmp/../etc/a.mp4" does begin with a root.
    if (!is_in_allowed_video_roots(path_) || has_parent_segment(path_))
      return refuse({403, "Forbidden"}, "403 Forbidden: " + shown_path_);
    if (path_.find('\0') != std::string::npos)
      return refuse({403, "Forbidden"}, "403 Forbidden (NUL in path): " + shown_path_);
    if (!is_absolute_local_path(path_))
      return refuse({403, "Forbidden"}, "403 Forbidden (not an absolute path here): " + shown_path_);
    if (!has_video_extension(path_))
      return refuse({403, "Forbidden"}, "403 Forbidden (not a video file): " + shown_path_);

    // A FIFO named like a video must not hang the thread, and a link must not lead out of the
    // roots: the opened file itself is checked.
    platform::OpenAttempt opened = platform::open_regular_file_for_reading(path_);
    if (!opened.file && opened.failure == platform::OpenFailure::not_a_regular_file)
      return refuse({404, "Not found"}, "404 " + shown_path_ + ": not a regular file");
    if (!opened.file)
      return refuse({404, "Not found"}, "404 " + shown_path_ + ": " + system_error_text(opened.error));
    const std::string& resolved = opened.file->resolved_path;
    // A link from /tmp/a.mp4 to /etc/passwd has been opened by now, but is refused here before a
    // byte of it is sent.
    if (!is_in_allowed_video_roots(resolved) || !has_video_extension(resolved))
      return refuse({403, "Forbidden"},
                    "403 Forbidden (a link to " + printable_for_log(resolved) + "): " + shown_path_);
    // Only a reference: opened keeps the descriptor and must live until the copy below is done.
    const platform::UniqueFd& file = opened.file->fd;
    auto length = opened.file->size;
    if (length == 0) return send_plain_response(fd_, 404, "Empty file");

    std::string_view type = mime_type_for_path(path_);
    bool head_only = is_head_method(head.method);
    std::string method = printable_for_log(head.method);

    std::uint64_t start = 0, end = length - 1;
    bool partial = false;
    if (head.range) {
      ByteRange r = parse_byte_range(*head.range, length, context_.open_range_cap);
      if (r.end >= r.start) {
        partial = true;
        start = r.start;
        end = r.end;
      }
    }
    // The end is inclusive: start 0 and end 499 give 500 bytes.
    std::uint64_t count = end - start + 1;

    std::string response;
    if (partial) {
      log(method + " " + shown_path_ + " Range: " + printable_for_log(*head.range) + " → 206 bytes " +
          std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(length) + " (" +
          std::to_string(count) + " B)");
      response = "HTTP/1.1 206 Partial Content\r\nContent-Type: " + std::string(type) +
                 "\r\nContent-Length: " + std::to_string(count) + "\r\nContent-Range: bytes " +
                 std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(length) +
                 "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n";
    } else {
      log(method + " " + shown_path_ + " (no Range) → 200 full (" + std::to_string(length) + " B)");
      response = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) +
                 "\r\nContent-Length: " + std::to_string(length) +
                 "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n";
    }
    // The last argument is true when a body follows the head. If the head cannot be sent, the copy
    // is not tried.
    if (auto sent = send_all(fd_, response, !head_only); !sent) return sent;
    if (head_only) return {};

    auto short_by = copy_range_to_stream(file.get(), fd_, start, count);
    if (!short_by) return ErrorText{"reading " + shown_path_ + ": " + short_by.error()};
    // The Content-Length is already out and cannot be corrected, so a file that shrank is only
    // logged, and the client sees the body end early.
    if (*short_by > 0)
      log(shown_path_ + " ended during the transfer: " + std::to_string(*short_by) + " B not sent");
    return {};
  }

 private:
  Result<void> refuse(Refusal refusal, const std::string& line) {
    log_refusal(line);
    return send_plain_response(fd_, refusal.code, refusal.reason);
  }

  void log(const std::string& line) {
    if (context_.log) context_.log("[video-server] " + line);
  }

  void log_refusal(const std::string& line) {
    if (context_.refusals)
      context_.refusals->write("[video-server] " + line);
    else
      log(line);
  }

  int fd_;
  const VideoConnectionContext& context_;
  std::string path_;
  std::string shown_path_;
};

}  // namespace

bool is_allowed_host(std::string_view host, std::uint16_t port) {
  std::string lower = ascii_lower(host);
  std::string suffix = ":" + std::to_string(port);
  return lower == "127.0.0.1" + suffix || lower == "localhost" + suffix;
}

Result<std::uint64_t> copy_range_to_stream(int file_fd, int socket_fd, std::uint64_t offset,
                                           std::uint64_t count) {
  // The kernel copies from the page cache to the socket; no byte passes through this process.
  // sendfile takes no MSG_NOSIGNAL: SIGPIPE is ignored process-wide by the server's start.
  off_t position = static_cast<off_t>(offset);
  // sendfile may move less than asked and advances position itself, so the loop only has to lower
  // count. 10 MiB takes at least three calls: 4, 4 and 2 MiB.
  while (count > 0) {
    std::size_t want = count < kSendChunk ? static_cast<std::size_t>(count) : kSendChunk;
    ssize_t n = ::sendfile(socket_fd, file_fd, &position, want);
    if (n < 0) {
      // A signal came before any byte was moved: position is unchanged and the same call is made
      // again.
      if (errno == EINTR) continue;
      // The socket's side (gone, or the write time-out passed) ends the copy quietly; a read
      // error of the file is answered.
      if (errno == EPIPE || errno == ECONNRESET || errno == EAGAIN || errno == EWOULDBLOCK)
        return std::uint64_t{0};
      return ErrorText{system_error_text(errno)};
    }
    // Without this the loop would spin for ever, as sendfile keeps returning 0 at the end of the
    // file.
    if (n == 0) return count;  // the file shrank since its length was read
    count -= static_cast<std::uint64_t>(n);
  }
  return std::uint64_t{0};
}

Result<void> handle_video_connection(int fd, const VideoConnectionContext& context) {
  // The destructor runs once serve has returned or thrown, so each way out closes the socket, and
  // does so after the file.
  struct Closer {
    int fd;
    ~Closer() { close_connection(fd); }
  } closer{fd};
  return RequestServer(fd, context).serve();
}

void close_connection(int fd) {
  int unread = 0;
  if (::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0) {
    // Closing with unread request bytes (a body, a refused oversized head) makes the
    // system send a reset, which can wipe the answer from the client's buffer before it
    // is read. Finish sending, then take in what the client still sends, briefly.
    ::shutdown(fd, SHUT_WR);
    // One deadline for the whole loop, not for each read: a client that trickles bytes still gets
    // 250 ms in total.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    char sink[16384];
    // The 1 MiB cap bounds a fast sender, as the deadline bounds a slow one.
    for (std::size_t total = 0; total < 1024 * 1024;) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      // The time left is tested first because poll takes a negative time-out as waiting for ever.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      ssize_t n = ::recv(fd, sink, sizeof sink, 0);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
}

}  // namespace pacewise
