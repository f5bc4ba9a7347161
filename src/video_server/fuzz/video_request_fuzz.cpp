// A request as a client sends it: the bytes go through a socket pair into the head reader,
// then the path decoding, the checks and the range reading run on what it found.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "video_server/byte_range.h"
#include "video_server/request_head.h"
#include "video_server/video_connection.h"
#include "video_server/video_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int pair[2];
  if (size > 60000 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  // The whole input fits the pair's buffer; the end of the stream follows it.
  (void)!::write(pair[1], data, size);
  ::shutdown(pair[1], SHUT_WR);
  pacewise::RequestLimits limits;
  limits.read_timeout = std::chrono::milliseconds(50);
  pacewise::HeadReadResult read = pacewise::read_request_head(pair[0], limits);
  ::close(pair[0]);
  ::close(pair[1]);
  if (read.outcome != pacewise::HeadOutcome::complete) return 0;

  const std::string path = pacewise::decode_request_path(read.head.path);
  (void)pacewise::printable_for_log(path);
  (void)pacewise::is_in_allowed_video_roots(path);
  (void)pacewise::has_parent_segment(path);
  (void)pacewise::has_video_extension(path);
  (void)pacewise::mime_type_for_path(path);
  for (const std::string& host : read.head.hosts) (void)pacewise::is_allowed_host(host, 8080);
  if (read.head.range) {
    for (std::uint64_t length : {std::uint64_t{1}, std::uint64_t{1000}, std::uint64_t{1} << 40}) {
      for (std::uint64_t cap : {std::uint64_t{0}, pacewise::kOpenRangeCap}) {
        pacewise::ByteRange r = pacewise::parse_byte_range(*read.head.range, length, cap);
        if (r.end >= r.start && r.end >= length) __builtin_trap();  // never past the last byte
      }
    }
  }
  return 0;
}
