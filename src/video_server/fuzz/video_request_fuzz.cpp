// A request as a client sends it: the bytes go into the head reader at once and, in a second
// reader, one by one as the slowest client sends them (both must come to the same head), then
// the path decoding, the checks and the range reading run on what it found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "video_server/byte_range.h"
#include "video_server/request_head.h"
#include "video_server/video_connection.h"
#include "video_server/video_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 60000) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  pacewise::RequestLimits limits;
  pacewise::RequestHeadParser parser(limits), trickled(limits);
  if (!parser.take(bytes)) parser.end_of_stream();
  std::size_t at = 0;
  while (at < bytes.size() && !trickled.take(bytes.substr(at, 1))) ++at;
  trickled.end_of_stream();
  const pacewise::RequestHead& head = parser.head();
  const pacewise::RequestHead& other = trickled.head();
  if (parser.outcome() != trickled.outcome() || parser.error() != trickled.error() ||
      head.method != other.method || head.path != other.path || head.range != other.range ||
      head.hosts != other.hosts)
    __builtin_trap();
  if (parser.outcome() != pacewise::HeadOutcome::complete) return 0;

  const std::string path = pacewise::decode_request_path(head.path);
  (void)pacewise::printable_for_log(path);
  (void)pacewise::is_in_allowed_video_roots(path);
  (void)pacewise::has_parent_segment(path);
  (void)pacewise::has_video_extension(path);
  (void)pacewise::mime_type_for_path(path);
  for (const std::string& host : head.hosts) (void)pacewise::is_allowed_host(host, 8080);
  if (head.range) {
    for (std::uint64_t length : {std::uint64_t{1}, std::uint64_t{1000}, std::uint64_t{1} << 40}) {
      for (std::uint64_t cap : {std::uint64_t{0}, pacewise::kOpenRangeCap}) {
        pacewise::ByteRange r = pacewise::parse_byte_range(*head.range, length, cap);
        if (r.end >= r.start && r.end >= length) __builtin_trap();  // never past the last byte
      }
    }
  }
  return 0;
}
