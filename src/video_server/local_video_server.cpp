/*
 * Opens the loopback listener, fills in the state the connection loops share and hands it to at
 * most four detached threads. The socket, its port and the epoll instances are all obtained before
 * the first thread starts, so a failure there reaches the caller with nothing running. The context
 * is also complete by then.
 */
#include "video_server/local_video_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "video_server/connection_loop.h"

namespace pacewise {

void write_stderr_line(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

std::uint16_t launch_video_server(VideoServerOptions options) {
  // Reads errno when called, so it must come straight after the call that failed.
  auto fail = [](const char* what) -> std::system_error {
    return std::system_error(errno, std::generic_category(), what);
  };
  auto state = std::make_shared<VideoServerShared>();
  platform::UniqueFd& listener = state->listener;
  listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) throw fail("bind video stream server");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0)
    throw fail("bind video stream server");
  // Port 0 let the system choose, so the real port has to be read back from the bound socket.
  socklen_t size = sizeof address;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw fail("read the video stream server's address");
  std::uint16_t port = ntohs(address.sin_port);

  // A few loops share the connections; sending is the kernel's work, so more would only
  // add idle threads to the program.
  const unsigned loops = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  // hardware_concurrency may answer 0 when the count is unknown, which the clamp turns into one
  // loop; 16 cores give four.
  std::vector<platform::UniqueFd> epolls;
  for (unsigned i = 0; i < loops; ++i) {
    epolls.emplace_back(::epoll_create1(EPOLL_CLOEXEC));
    if (!epolls.back()) throw fail("start the video stream server");
  }

  std::signal(SIGPIPE, SIG_IGN);

  state->max_connections = options.max_connections;
  VideoLogSink log = options.log ? std::move(options.log) : VideoLogSink(write_stderr_line);
  VideoConnectionContext& context = state->context;
  // Takes a copy of the sink, so this must precede the move into context.log below.
  context.refusals = std::make_shared<RateLimitedLog>(log, options.refusal_lines_per_second);
  // Past three quarters of the cap, heads must arrive quickly.
  std::weak_ptr<VideoServerShared> weak = state;
  const std::size_t busy_from = options.max_connections - options.max_connections / 4;
  // The limits end up inside the shared state, so capturing a shared_ptr would make the state own
  // itself. With a cap of 1024, busy starts at 1024 - 256 = 768 open connections.
  options.limits.busy = [weak, busy_from] {
    auto server = weak.lock();
    return server && server->open_connections.load(std::memory_order_relaxed) >= busy_from;
  };
  context.port = port;
  context.limits = options.limits;
  context.write_timeout = options.write_timeout;
  context.open_range_cap = options.open_range_cap;
  context.log = std::move(log);
  context.picked_names = std::move(options.picked_names);

  // The socket already listens, so clients that connect from this callback wait in the backlog
  // until a loop accepts them.
  if (options.on_listening) options.on_listening(port);
  context.write_log("listening on 127.0.0.1:" + std::to_string(port));
  try {
    for (auto& epoll : epolls) std::thread(run_connection_loop, state, std::move(epoll)).detach();
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "failed to spawn thread");
  }
  return port;
}

}  // namespace pacewise
