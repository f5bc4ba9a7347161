#pragma once
// The answer to one request head: the checks of Host and path, the file opened and the
// range read, and the log line of what is sent.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"
#include "video_server/request_head.h"
#include "video_server/video_connection.h"

namespace pacewise {

struct VideoAnswer {
  std::string text;         // the head, or the whole of a plain answer
  platform::UniqueFd file;  // the body's file, when bytes of it follow the head
  std::uint64_t offset = 0;
  std::uint64_t count = 0;
  std::string shown_path;  // the file as log lines name it
};

// Writes the request's log line (a refusal at a bounded rate) and answers what to send.
VideoAnswer answer_video_request(const RequestHead& head, const VideoConnectionContext& context);

// "HTTP/1.1 {code} {reason}" with a plain-text body that is the reason itself.
VideoAnswer plain_answer(int code, std::string_view reason);

}  // namespace pacewise
