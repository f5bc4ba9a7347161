#include "common/picked_names.h"

#include <gtest/gtest.h>

namespace pacewise {
namespace {

TEST(PickedNames, AnswersTheSystemPathOfTheOnePickShownUnderAName) {
  PickedNames names;
  EXPECT_EQ(names.remember("/d/caf\xe9.xrk"), "/d/caf\xef\xbf\xbd.xrk");
  EXPECT_EQ(names.remember("/d/lap\xe2\x82.xrk"), "/d/lap\xef\xbf\xbd.xrk");
  EXPECT_EQ(names.remember("/d/caf\xc3\xa9.xrk"), "/d/caf\xc3\xa9.xrk");
  // The same pick twice is still one file.
  names.remember("/d/caf\xe9.xrk");

  struct Case {
    const char* from_page;
    const char* expected;
  } cases[] = {
      {"/d/caf\xef\xbf\xbd.xrk", "/d/caf\xe9.xrk"},
      {"/d/lap\xef\xbf\xbd.xrk", "/d/lap\xe2\x82.xrk"},
      {"/d/caf\xc3\xa9.xrk", "/d/caf\xc3\xa9.xrk"},
      // Names never picked pass unchanged, also when they hold U+FFFD.
      {"/d/other.xrk", "/d/other.xrk"},
      {"/e/caf\xef\xbf\xbd.xrk", "/e/caf\xef\xbf\xbd.xrk"},
      {"/d/caf\xef\xbf\xbd.xrk/", "/d/caf\xef\xbf\xbd.xrk/"},
  };
  for (const auto& c : cases) {
    auto path = names.system_path(c.from_page);
    ASSERT_TRUE(path) << c.from_page << ": " << path.error();
    EXPECT_EQ(*path, c.expected) << c.from_page;
  }
}

TEST(PickedNames, RefusesANameThatSeveralPicksShare) {
  PickedNames names;
  names.remember("/d/caf\xe9.xrk");
  names.remember("/d/caf\xe8.xrk");
  auto path = names.system_path("/d/caf\xef\xbf\xbd.xrk");
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error(),
            "several picked files are shown under the name /d/caf\xef\xbf\xbd.xrk (their names are not valid "
            "UTF-8), so the program cannot tell which one is meant: rename them and pick the file again");

  // A file whose real name holds U+FFFD collides with a pick shown under that name.
  PickedNames with_replacement_char;
  with_replacement_char.remember("/d/run\x80.xrk");
  with_replacement_char.remember("/d/run\xef\xbf\xbd.xrk");
  EXPECT_FALSE(with_replacement_char.system_path("/d/run\xef\xbf\xbd.xrk"));
}

}  // namespace
}  // namespace pacewise
