#include "video_server/video_server.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

#include "video_server/local_video_server.h"

namespace pacewise {

namespace {
std::atomic<std::uint16_t> g_port{0};
}

void start_video_server(std::shared_ptr<const PickedNames> picked_names) {
  static std::once_flag once;
  std::call_once(once, [&picked_names] {
    try {
      // Room for the connection cap: the soft descriptor limit is often 1024 while the hard
      // one is far higher.
      rlimit files{};
      if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &files);
      }
      VideoServerOptions options;
      // WebKitGTK's media pipeline files a shortened answer to "N-" at the wrong offset and
      // then fails to decode after a seek, so the program's own server answers open ranges
      // to the end of the file: the default of the options.
      options.picked_names = std::move(picked_names);
      options.on_listening = [](std::uint16_t port) { g_port.store(port, std::memory_order_release); };
      launch_video_server(std::move(options));
    } catch (const std::system_error& e) {
      std::fprintf(stderr, "%s\n", e.what());
      std::exit(101);
    }
  });
}

std::uint16_t video_stream_port() {
  return g_port.load(std::memory_order_acquire);
}

}  // namespace pacewise
