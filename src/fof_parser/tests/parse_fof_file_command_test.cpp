/*
 * Drives the import command the way the page does and checks the single answer that comes back,
 * along with the diagnostics line on stderr. Each test builds a PageCall, moves its call into the
 * command and then waits on the future, which stays behind in the PageCall with the reply counter.
 * Bad arguments, a failed import and an exception in the import task must all arrive as a
 * rejection with an exact text, while a good file resolves with the record as JSON.
 */
#include "fof_parser/parse_fof_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "fake_library_fixture.h"
#include "fof_parser/import_command.h"

namespace pacewise::fof {
namespace {

using testing::FakeVariant;
using testing::plant_library;
using testing::TempFolder;
using testing::write_file;

struct Answer {
  bool resolved = false;
  std::string text;  // JSON on success, the error text otherwise
};

// A call as the shell makes it, whose single answer can be waited for.
struct PageCall {
  explicit PageCall(nlohmann::json args, std::optional<std::filesystem::path> resource_dir = std::nullopt) {
    call.name = "parse_fof_file";
    call.args = std::move(args);
    call.resource_dir = [resource_dir] { return resource_dir; };
    // Shared because std::function needs copyable callbacks and a promise is not copyable; both
    // callbacks also have to settle the same one.
    auto promise = std::make_shared<std::promise<Answer>>();
    answer = promise->get_future();
    auto answered = std::make_shared<std::atomic<int>>(0);
    call.reply.resolve = [promise, answered](std::string json) {
      // Only the first reply, from either callback, sets the promise, since a second set_value
      // would throw. Later replies still raise the count, so a test can tell one answer from two.
      if (answered->fetch_add(1) == 0) promise->set_value({true, std::move(json)});
    };
    call.reply.reject = [promise, answered](std::string error) {
      if (answered->fetch_add(1) == 0) promise->set_value({false, std::move(error)});
    };
    count = answered;
  }
  // Call it once per PageCall: get() empties the future. The timeout only records a failure, and
  // get() then goes on blocking until an answer comes.
  Answer wait() {
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return answer.get();
  }
  CommandCall call;
  std::future<Answer> answer;
  std::shared_ptr<std::atomic<int>> count;
};

TEST(ParseFofFileCommand, ArgumentsAreCheckedByTheBridgeRules) {
  PageCall missing(nlohmann::json::object());
  parse_fof_file_command(std::move(missing.call));
  auto answer = missing.wait();
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text,
            "invalid args `filePath` for command `parse_fof_file`: command parse_fof_file missing "
            "required key filePath");

  PageCall wrong_type(nlohmann::json{{"filePath", 12}});
  parse_fof_file_command(std::move(wrong_type.call));
  answer = wrong_type.wait();
  EXPECT_FALSE(answer.resolved);
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the rest
  // of the message free.
  EXPECT_EQ(answer.text.rfind("invalid args `filePath` for command `parse_fof_file`: invalid type", 0), 0u);
}

TEST(ParseFofFileCommand, AnswersTheRecordAsJson) {
  TempFolder root;
  plant_library(FakeVariant::complete, root / "res/dlls");
  // Three points at 0, 0.5 and 1 s: the 0.5 s spacing gives the rate of 2.0 and the span gives the
  // duration of 1.0 expected below.
  write_file(root / "a.xrk", "gps\tGPS Speed\tm/s\t0:10 0.5:11 1:12\n");
  PageCall page(nlohmann::json{{"filePath", (root / "a.xrk").string()}}, root / "res");
  ::testing::internal::CaptureStderr();
  parse_fof_file_command(std::move(page.call));
  auto answer = page.wait();
  // Read after wait(), so that what was written before the answer is in the capture.
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(diagnostics.rfind("[fof_parser] resource_dir = Some(\"" + (root / "res").string() + "\")\n", 0),
            0u);
  const auto record = nlohmann::json::parse(answer.text);
  EXPECT_EQ(record["data"].size(), 3u);
  EXPECT_EQ(record["sample_rate"], 2.0);
  EXPECT_EQ(record["duration_seconds"], 1.0);
  EXPECT_EQ(record["device_info"]["device"], "VANTOR Data Logger");
  EXPECT_EQ(page.count->load(), 1);
}

TEST(ParseFofFileCommand, ImportErrorsAreAnsweredUnchanged) {
  PageCall page(nlohmann::json{{"filePath", "/no/such/file.xrk"}});
  ::testing::internal::CaptureStderr();
  parse_fof_file_command(std::move(page.call));
  auto answer = page.wait();
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text, "File not found: /no/such/file.xrk");
  EXPECT_EQ(diagnostics, "[fof_parser] resource_dir = None\n");
}

TEST(ParseFofFileCommand, ResourceFolderDebugFormEscapes) {
  PageCall page(nlohmann::json{{"filePath", "/no/such/file.xrk"}},
                std::filesystem::path("/opt/odd \"name\"\\x"));
  ::testing::internal::CaptureStderr();
  parse_fof_file_command(std::move(page.call));
  page.wait();
  // Each quote and backslash of the path gains a backslash, so \x is printed as \\x; the literal
  // here escapes that once more for C++.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[fof_parser] resource_dir = Some(\"/opt/odd \\\"name\\\"\\\\x\")\n");
}

TEST(ParseFofFileCommand, AnAbnormalTaskEndIsAParseTaskFailure) {
  PageCall page(nlohmann::json{{"filePath", "/any.xrk"}});
  ::testing::internal::CaptureStderr();
  // Passes its own import function, which ignores the path and throws, so the file need not exist.
  // The exception's text must follow the fixed prefix in the rejection.
  run_import_command(std::move(page.call),
                     [](std::string, std::optional<std::filesystem::path>) -> Result<ImportedSession> {
                       throw std::runtime_error("worker stopped");
                     });
  auto answer = page.wait();
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text, "Parse task failed: worker stopped");
  EXPECT_EQ(page.count->load(), 1);
}

}  // namespace
}  // namespace pacewise::fof
