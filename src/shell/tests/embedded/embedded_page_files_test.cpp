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

const std::filesystem::path kDist = PACEWISE_PAGE_DIST;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedPageFiles, AreTheFourPageFilesByteForByte) {
  const config::PageFileTable table = embedded_page_files();
  std::set<std::string> kinds;
  for (const auto& file : table) {
    std::string path(file.path);
    ASSERT_EQ(path.front(), '/');
    auto served = brotli_decompress(file.compressed, file.compressed_size, file.served_size);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(*served, read_file(kDist / path.substr(1))) << path;
    EXPECT_LT(file.compressed_size, file.served_size) << path;
    if (path == "/index.html")
      kinds.insert("page");
    else if (path.rfind("/assets/index-", 0) == 0 && path.ends_with(".js"))
      kinds.insert("script");
    else if (path.rfind("/assets/index-", 0) == 0 && path.ends_with(".css"))
      kinds.insert("style");
    else if (path.find('/', 1) == std::string::npos && path.ends_with(".svg"))
      kinds.insert("icon");
  }
  EXPECT_EQ(table.count, 4u);
  EXPECT_EQ(kinds, (std::set<std::string>{"page", "script", "style", "icon"}));
}

TEST(EmbeddedPageFiles, ThePageShellNamesTheEmbeddedScriptAndStylesheet) {
  PageAssets pages(embedded_page_files());
  const std::string shell = *pages.find("/")->content;
  for (const auto& file : embedded_page_files()) {
    if (file.path.rfind("/assets/", 0) != 0) continue;
    EXPECT_NE(shell.find("\"" + std::string(file.path) + "\""), std::string::npos) << file.path;
  }
}

TEST(EmbeddedPageFiles, TheWindowsFirstColourIsThePagesBackground) {
  PageAssets pages(embedded_page_files());
  const std::string colour = kPageBackground;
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
