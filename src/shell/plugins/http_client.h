#pragma once
// The http plugin's transfers: libcurl's multi interface on one worker thread, so no request
// ever blocks the main thread. Each transfer answers its head once and then hands out its body
// in chunks as the page asks for them; a body the page reads slowly pauses its transfer rather
// than growing without bound.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/command_call.h"
#include "common/held_bodies.h"

namespace pacewise::shell::http {

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  // In place of `body`: a body held on the native side, streamed as it is sent.
  std::shared_ptr<const HeldBody> held_body;
  std::optional<long> connect_timeout_ms;
  // Set for an upload: once its body has gone out, its reply head is awaited this long and the
  // stall limit is off meanwhile (a service may work on a long upload for minutes before it
  // answers). The stall limit still guards the sending of the body and the reading of the reply.
  std::optional<long> reply_timeout_ms;
  // Told (on the transfer's thread) as the body goes out: bytes sent and the body's size.
  std::function<void(std::uint64_t sent, std::uint64_t total)> on_upload_progress;
};

inline constexpr const char* kCancelledText = "Request cancelled";

// An upload whose body has sent and received nothing for this long is ended: a hung service
// gives a failure instead of a call that never ends. It is not a limit on the whole transfer, so
// a long upload that keeps moving is never cut; an upload's wait for its reply has its own limit.
inline constexpr long kStallSeconds = 60;
// The same for any other request. Longer: the service may work for minutes on one call (a
// processing step of a long session) before its answer's first byte.
inline constexpr long kRequestStallSeconds = 600;

class Client {
 public:
  // Loads the cookies kept in `cookie_file` and writes the store back there after every transfer.
  // Throws std::runtime_error when libcurl cannot be set up.
  explicit Client(std::filesystem::path cookie_file, long stall_seconds = kStallSeconds,
                  long request_stall_seconds = kRequestStallSeconds);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Starts the transfer at once and answers its request id.
  std::uint64_t start(Request request);
  // Answers {status, statusText, url, headers, rid} once the response head is there; `rid` names the body.
  void send(std::uint64_t request_id, CommandReply reply);
  // Answers the next chunk {data: base64, done}.
  void read_body(std::uint64_t body_id, CommandReply reply);
  // Both stop the transfer; a call waiting on it rejects with kCancelledText. Unknown ids are ignored.
  void cancel(std::uint64_t request_id);
  void cancel_body(std::uint64_t body_id);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pacewise::shell::http
