// One pass of the long-session road without the window, for compare_long_session.py, which
// runs the sides in turns, each in a process of its own, and reads their peak memory:
//   library  the baseline: the device library alone through the program's loader: open_file,
//            every channel of the three sets copied out, the file closed;
//   program  the program's own road: the parse_fof_file command keeping the record on the
//            native side (what the page waits for until it shows the summary), then the held
//            record uploaded by its handle through the HTTP plugin's client to a service.
// Prints "library <seconds>" or "program <summary seconds> <upload seconds> <body bytes> <status>".
//
//     long_session_once library <file> <library folder>
//     long_session_once program <file> <library folder> <upload address> <work folder>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/async_runtime.h"
#include "common/command_call.h"
#include "common/held_bodies.h"
#include "fof_parser/device_library.h"
#include "fof_parser/parse_fof_file.h"
#include "shell/plugins/http_client.h"

using namespace pacewise;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int library_side(const std::string& file, const std::string& folder) {
  const auto start = Clock::now();
  auto library = fof::load_device_library({folder});
  if (!library) throw std::runtime_error(library.error());
  auto index = fof::device_open_file(*library, file);
  if (!index) throw std::runtime_error(index.error());
  std::size_t samples = 0;
  for (auto set : {fof::ChannelSet::gps, fof::ChannelSet::logger, fof::ChannelSet::gps_raw}) {
    auto count = fof::device_channels_count(*library, set, *index);
    for (int i = 0; count && i < *count; ++i) {
      auto pair = fof::device_channel_samples(*library, set, *index, i);
      if (!pair) throw std::runtime_error(pair.error());
      samples += pair->times.size();
    }
  }
  fof::device_close_file(*library, *index);
  std::printf("library %.3f %zu\n", seconds_since(start), samples);
  return 0;
}

// A reply whose answer a future reads.
struct Waited {
  CommandReply reply() {
    auto shared = std::make_shared<std::promise<std::pair<bool, std::string>>>();
    future = shared->get_future();
    return {[shared](std::string json) {
              shared->set_value({true, std::move(json)});
            },
            [shared](std::string error) {
              shared->set_value({false, std::move(error)});
            }};
  }
  std::pair<bool, std::string> get() { return future.get(); }
  std::future<std::pair<bool, std::string>> future;
};

int program_side(const std::string& file, const std::string& folder, const std::string& url,
                 const std::string& work) {
  const auto start = Clock::now();
  CommandCall call;
  call.name = "parse_fof_file";
  call.args = {{"filePath", file}, {"holdRecord", true}};
  call.resource_dir = [folder]() -> std::optional<std::filesystem::path> { return folder; };
  Waited parsed;
  call.reply = parsed.reply();
  fof::parse_fof_file_command(std::move(call));
  auto [ok, summary] = parsed.get();
  if (!ok) throw std::runtime_error(summary);
  const double summary_seconds = seconds_since(start);

  const auto handle = nlohmann::json::parse(summary)["handle"].get<std::uint64_t>();
  auto body = HeldBodies::instance().find(handle);
  const auto upload_start = Clock::now();
  shell::http::Client client(std::filesystem::path(work) / ".cookies");
  shell::http::Request request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Content-Type", "application/json"}};
  request.held_body = body;
  Waited head;
  client.send(client.start(std::move(request)), head.reply());
  auto [head_ok, head_json] = head.get();
  if (!head_ok) throw std::runtime_error(head_json);
  const auto reply_head = nlohmann::json::parse(head_json);
  for (;;) {
    Waited chunk;
    client.read_body(reply_head["rid"].get<std::uint64_t>(), chunk.reply());
    auto [chunk_ok, chunk_json] = chunk.get();
    if (!chunk_ok) throw std::runtime_error(chunk_json);
    if (nlohmann::json::parse(chunk_json)["done"].get<bool>()) break;
  }
  std::printf("program %.3f %.3f %llu %d\n", summary_seconds, seconds_since(upload_start),
              static_cast<unsigned long long>(body->size()), reply_head["status"].get<int>());
  HeldBodies::instance().release(handle);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "library") return library_side(args[1], args[2]);
    if (args.size() == 5 && args[0] == "program") return program_side(args[1], args[2], args[3], args[4]);
    std::fprintf(stderr,
                 "usage: %s library <file> <library folder>\n"
                 "       %s program <file> <library folder> <upload address> <work folder>\n",
                 argv[0], argv[0]);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
