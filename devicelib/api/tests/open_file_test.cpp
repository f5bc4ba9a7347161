// open_file's failure paths that need a maker of the test's own: objects that are no parser
// base, and makers that throw.
#include <gtest/gtest.h>

#include <stdexcept>

#include "api/file_types.h"
#include "api/parser_factory.h"
#include "api/tests/support/test_parser.h"
#include "core/parser/tests/support/not_a_parser.h"
#include "core/parser/tests/support/temp_folder.h"
#include "kelvane_device_library.h"

namespace {

// NotAParser converts to IRkParser, so the maker has the right signature, yet open_file has to
// refuse what it gets.
std::unique_ptr<IRkParser> MakeNotAParser(const ParserRequest&) {
  return std::make_unique<NotAParser>();
}
std::unique_ptr<IRkParser> MakeNothing(const ParserRequest&) {
  throw std::bad_alloc();
}

// The makers and TMPDIR are shared by the whole process. TearDown resets them while temp_ still
// exists, so later tests do not inherit them.
class OpenFile : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TMPDIR", temp_.Path().c_str(), 1); }
  void TearDown() override {
    SetParserMakerForTesting(kFileTypeDrk, nullptr);
    SetParserMakerForTesting(kFileTypeTagged, nullptr);
    unsetenv("TMPDIR");
  }
  ScopedTempFolder temp_;
};

}  // namespace

TEST_F(OpenFile, ObjectThatIsNoParserBaseIsDeletedAndRefused) {
  SetParserMakerForTesting(kFileTypeDrk, &MakeNotAParser);
  // The counter is static and has to start at zero here. One destruction afterwards means the
  // refused object was neither leaked nor deleted twice.
  NotAParser::destroyed = 0;
  EXPECT_EQ(open_file(temp_.File("a.drk").c_str()), -3);
  EXPECT_EQ(NotAParser::destroyed, 1);
  EXPECT_STREQ(get_last_open_error(), "");
}

// A throwing maker gives -2, apart from the -3 for an object of the wrong kind.
TEST_F(OpenFile, MakerThatThrowsIsASetUpFailureAndLeavesNothingOpen) {
  SetParserMakerForTesting(kFileTypeDrk, &MakeNothing);
  const int refused = open_file(temp_.File("b.drk").c_str());
  EXPECT_EQ(refused, -2);
  SetParserMakerForTesting(kFileTypeTagged, &MakeTestParser);
  const std::string path = temp_.File("c.xrk");
  TestScript().Channel("RPM", "rpm").Sample(0, 1).WriteTo(path);
  // The id one below this one would belong to the refused open, had that been registered.
  const int opened = open_file(path.c_str());
  ASSERT_GT(opened, 0);
  // Only the file that opened is in the registry.
  EXPECT_EQ(close_file_i(opened - 1), -1);
  EXPECT_EQ(close_file_i(opened), opened);
}
