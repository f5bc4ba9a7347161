// The table built into the program against the page build it was made from.
#include "shell/embedded_page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "shell/page_assets.h"
#include "shell/page_background.h"

namespace pacewise::shell {
namespace {

// The build passes this directory in. It must hold the same page build the table was made from, or
// the comparisons below fail.
const std::filesystem::path kDist = PACEWISE_PAGE_DIST;

// Binary mode keeps the bytes exact for the comparison. A file that cannot be opened reads as an
// empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the page build: the shell, the icon and everything under assets/.
std::set<std::string> page_build_files() {
  // The shell is entered without looking for it on disk, so the table must always have it.
  std::set<std::string> paths{"/index.html"};
  for (const auto& entry : std::filesystem::directory_iterator(kDist)) {
    if (entry.path().extension() == ".svg") paths.insert("/" + entry.path().filename().string());
  }
  // Not recursive: a directory inside assets/ would be entered under its own name, without its
  // contents.
  for (const auto& entry : std::filesystem::directory_iterator(kDist / "assets")) {
    paths.insert("/assets/" + entry.path().filename().string());
  }
  return paths;
}

// Compares in both directions: each table entry with its file on disk, then the set of paths with
// the files the build holds.
TEST(EmbeddedPageFiles, AreEveryPageFileByteForByte) {
  const config::PageFileTable table = embedded_page_files();
  std::set<std::string> paths;
  std::size_t scripts = 0;
  for (const auto& file : table) {
    std::string path(file.path);
    ASSERT_EQ(path.front(), '/');
    auto served = brotli_decompress(file.compressed, file.compressed_size, file.served_size);
    ASSERT_TRUE(served) << path;
    // The leading slash has to go: joining kDist with an absolute path would discard kDist.
    EXPECT_EQ(*served, read_file(kDist / path.substr(1))) << path;
    EXPECT_LT(file.compressed_size, file.served_size) << path;
    paths.insert(path);
    if (path.rfind("/assets/", 0) == 0 && path.ends_with(".js")) ++scripts;
  }
  EXPECT_EQ(paths, page_build_files());
  // A path listed twice collapses in the set but still counts in the table, so this catches
  // duplicates.
  EXPECT_EQ(table.count, paths.size());
  // The entry script and at least the chunks of the chart and map tabs.
  EXPECT_GE(scripts, 3u);
}

// The names of `/assets/` files that `text` refers to, as the page shell ("/assets/x.js") and
// the scripts ("./x.js") do.
std::set<std::string> asset_names_named_in(const std::string& text, const std::set<std::string>& names) {
  std::set<std::string> found;
  for (const auto& name : names) {
    if (text.find("/assets/" + name) != std::string::npos || text.find("./" + name) != std::string::npos)
      found.insert(name);
  }
  return found;
}

// Gathers the names found in the shell and in all the scripts, and expects every file under
// /assets/ among them. A leftover file that nothing refers to fails the test, as does a reference
// in a form the search does not know.
TEST(EmbeddedPageFiles, EveryScriptAndStylesheetIsNamedByTheShellOrAScript) {
  PageAssets pages(embedded_page_files());
  std::set<std::string> names;
  for (const auto& file : embedded_page_files()) {
    const std::string path(file.path);
    // Keeps the bare file name, "/assets/x.js" becoming "x.js", because the shell and the scripts
    // put different prefixes before it. The shell and the icon are left out.
    if (path.rfind("/assets/", 0) == 0) names.insert(path.substr(std::string("/assets/").size()));
  }
  const std::string shell = *pages.find("/")->content;
  std::set<std::string> named = asset_names_named_in(shell, names);
  // Checked before the scripts add their names, which would hide a shell that refers to no asset.
  EXPECT_FALSE(named.empty());
  for (const auto& name : names) {
    if (!name.ends_with(".js")) continue;
    auto script = asset_names_named_in(*pages.find("/assets/" + name)->content, names);
    named.insert(script.begin(), script.end());
  }
  EXPECT_EQ(named, names);
}

TEST(EmbeddedPageFiles, TheWindowsFirstColourIsThePagesBackground) {
  PageAssets pages(embedded_page_files());
  const std::string colour = kPageBackground;
  // The shell must spell the colour just as kPageBackground does, since this is a plain text
  // search: another notation for the same colour would fail.
  EXPECT_NE(pages.find("/")->content->find("background: " + colour), std::string::npos);
  bool in_stylesheet = false;
  for (const auto& file : embedded_page_files()) {
    const std::string path(file.path);
    if (!path.ends_with(".css")) continue;
    const std::string css = *pages.find(path)->content;
    in_stylesheet = css.find("--bg-primary:" + colour) != std::string::npos ||
                    css.find("--bg-primary: " + colour) != std::string::npos;
  }
  EXPECT_TRUE(in_stylesheet) << "the stylesheet's --bg-primary is no longer " << colour;
}

// Every script is searched, so the result does not depend on which chunk the router's code ends up
// in.
TEST(EmbeddedPageFiles, TheScriptIsAProductionBuild) {
  PageAssets pages(embedded_page_files());
  for (const auto& file : embedded_page_files()) {
    const std::string path(file.path);
    if (!path.ends_with(".js")) continue;
    const std::string script = *pages.find(path)->content;
    // A warning only react-router's development build carries.
    EXPECT_EQ(script.find("No routes matched location"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace pacewise::shell
