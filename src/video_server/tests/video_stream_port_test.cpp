// The process-wide server of the program: started once, its port kept for the commands.
#include <gtest/gtest.h>

#include "video_server/video_server.h"
#include "video_test_support.h"

namespace pacewise::testing {
namespace {

TEST(VideoStreamPort, ZeroUntilStartedThenTheSameListeningPort) {
  EXPECT_EQ(video_stream_port(), 0);
  start_video_server();
  std::uint16_t port = video_stream_port();
  ASSERT_NE(port, 0);
  start_video_server();  // a second start changes nothing
  for (int i = 0; i < 3; ++i) EXPECT_EQ(video_stream_port(), port);

  TestFolder folder;
  write_file(folder.file("v.mp4"), pattern_bytes(0, 64));
  std::string answer = raw_exchange(port, "GET " + video_url_path(folder.file("v.mp4")) + " HTTP/1.1\r\n" +
                                              "Host: localhost:" + std::to_string(port) + "\r\n\r\n");
  EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace pacewise::testing
