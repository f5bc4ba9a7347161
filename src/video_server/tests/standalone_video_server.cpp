// The video server in a process of its own, for clients outside the C++ tests (the
// browser test, the benchmark): prints its port on standard output, logs to standard
// error, and ends when its standard input closes.
#include <unistd.h>

#include <cstdio>

#include "video_server/local_video_server.h"

int main() {
  std::uint16_t port = pacewise::launch_video_server();
  std::printf("%u\n", static_cast<unsigned>(port));
  std::fflush(stdout);
  char buffer[256];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
