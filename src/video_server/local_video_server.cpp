#include "video_server/local_video_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/unique_fd.h"
#include "video_server/socket_io.h"

namespace pacewise {

namespace {

struct ServerState {
  VideoServerOptions options;
  VideoConnectionContext context;
  std::atomic<std::size_t> open_connections{0};

  void log(const std::string& line) const { context.log("[video-server] " + line); }
};

// Frees the connection's place under the cap when its thread ends.
struct ConnectionSlot {
  std::shared_ptr<ServerState> state;
  ~ConnectionSlot() {
    if (state) state->open_connections.fetch_sub(1, std::memory_order_acq_rel);
  }
};

void run_video_connection_thread(int fd, const std::shared_ptr<ServerState>& state) {
  ConnectionSlot slot{state};
  if (auto served = handle_video_connection(fd, state->context); !served)
    state->log("connection error: " + served.error());
}

// Answered from the accept thread without waiting: a fresh socket's buffer takes it.
void refuse_busy(platform::UniqueFd fd, const ServerState& state) {
  state.log("503 Service Unavailable: " + std::to_string(state.options.max_connections) +
            " connections open");
  std::string answer = plain_response_head(503, "Service Unavailable") + "Service Unavailable";
  (void)::send(fd.get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

[[noreturn]] void run_video_accept_loop(platform::UniqueFd listener, std::shared_ptr<ServerState> state) {
  using namespace std::chrono_literals;
  constexpr auto kFirstPause = 5ms, kLongestPause = 1000ms;
  auto pause = kFirstPause;
  auto back_off = [&] {
    // Errors such as running out of descriptors last a while; retrying at once would spin.
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestPause);
  };
  for (;;) {
    platform::UniqueFd fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) {
      if (errno == EINTR) continue;
      state->log("accept error: " + system_error_text(errno));
      back_off();
      continue;
    }
    pause = kFirstPause;
    if (state->open_connections.fetch_add(1, std::memory_order_acq_rel) >= state->options.max_connections) {
      state->open_connections.fetch_sub(1, std::memory_order_acq_rel);
      refuse_busy(std::move(fd), *state);
      continue;
    }
    try {
      std::thread(run_video_connection_thread, fd.get(), state).detach();
      (void)fd.release();  // the connection's thread closes it now
    } catch (const std::system_error& e) {
      state->open_connections.fetch_sub(1, std::memory_order_acq_rel);
      state->log(std::string("could not start a connection thread: ") + e.what());
      back_off();
    }
  }
}

}  // namespace

void write_stderr_line(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

std::uint16_t launch_video_server(VideoServerOptions options) {
  auto fail = [](const char* what) -> std::system_error {
    return std::system_error(errno, std::generic_category(), what);
  };
  platform::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) throw fail("bind video stream server");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0)
    throw fail("bind video stream server");
  socklen_t size = sizeof address;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw fail("read the video stream server's address");
  std::uint16_t port = ntohs(address.sin_port);

  auto state = std::make_shared<ServerState>();
  state->options = std::move(options);
  if (!state->options.log) state->options.log = write_stderr_line;
  state->context.port = port;
  state->context.limits = state->options.limits;
  state->context.write_timeout = state->options.write_timeout;
  state->context.open_range_cap = state->options.open_range_cap;
  state->context.log = state->options.log;

  if (state->options.on_listening) state->options.on_listening(port);
  state->log("listening on 127.0.0.1:" + std::to_string(port));
  try {
    std::thread(run_video_accept_loop, std::move(listener), state).detach();
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "failed to spawn thread");
  }
  return port;
}

}  // namespace pacewise
