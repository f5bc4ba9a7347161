/*
 * Exercises the lookup of page files from two sources, a table of brotli-compressed entries and a
 * folder on disk, and then the decompressor and the MIME lookup on their own. The fixture
 * compresses its texts at run time, and its table points straight into the fixture's vectors,
 * which must therefore stay alive and unchanged while a PageAssets uses them. With either source,
 * a path that reads as a page route is answered with index.html.
 */
#include "shell/page_assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace pacewise::shell {
namespace {

std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  // `size` goes in as the buffer's capacity and comes back as the number of bytes written, to
  // which the vector is then cut. EXPECT is used because ASSERT cannot return from a function that
  // has a result.
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                                    text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

class EmbeddedPages : public ::testing::Test {
 protected:
  EmbeddedPages()
      : index_("<!doctype html><div id=\"root\"></div>"),
        script_(std::string(20000, 'x') + "console.log(1)"),
        index_z_(brotli(index_)),
        script_z_(brotli(script_)),
        bad_z_(brotli("short")) {
    // An entry holds the path, the compressed bytes, their count and the decoded length. "short"
    // decodes to 5 bytes, not the 99 recorded.
    files_ = {{"/index.html", index_z_.data(), index_z_.size(), index_.size()},
              {"/assets/index-AbCd_123.js", script_z_.data(), script_z_.size(), script_.size()},
              // Recorded larger than the stream decodes to: never served.
              {"/assets/index-broken.css", bad_z_.data(), bad_z_.size(), 99}};
  }
  config::PageFileTable table() const { return {files_.data(), files_.size()}; }

  // The texts must stay declared before the compressed vectors: members are initialized in
  // declaration order, and brotli() reads the texts.
  std::string index_, script_;
  std::vector<std::uint8_t> index_z_, script_z_, bad_z_;
  std::vector<config::EmbeddedPageFile> files_;
};

TEST_F(EmbeddedPages, ServesTheDecompressedFilesWithTheirTypes) {
  PageAssets pages(table());
  auto index = pages.find("/index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(*index->content, index_);
  EXPECT_EQ(index->mime_type, "text/html");
  auto script = pages.find("/assets/index-AbCd_123.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(*script->content, script_);
  EXPECT_EQ(script->mime_type, "text/javascript");
  // Decompressed once, then shared.
  EXPECT_EQ(pages.find("/assets/index-AbCd_123.js")->content.get(), script->content.get());
}

TEST_F(EmbeddedPages, RoutesOfThePageAnswerThePageShellMissingFilesDoNot) {
  PageAssets pages(table());
  for (const char* route : {"/", "", "/sessions", "/sessions/42/analysis", "/login"}) {
    auto asset = pages.find(route);
    ASSERT_TRUE(asset) << route;
    EXPECT_EQ(*asset->content, index_) << route;
  }
  // These names end in an extension and must not fall back to the page, or a missing script would
  // be answered with HTML. The last one shows that a longer name does not match /index.html.
  for (const char* missing :
       {"/assets/index-other.js", "/favicon.ico", "/assets/index-broken.css", "/index.html.bak"}) {
    EXPECT_FALSE(pages.find(missing)) << missing;
  }
}

TEST(BrotliDecompress, RequiresTheExactRecordedLength) {
  auto z = brotli("hello page");
  // The text is 10 bytes long: a recorded 9 is too small, 11 is never filled, and a stream cut by
  // one byte is incomplete.
  EXPECT_EQ(brotli_decompress(z.data(), z.size(), 10), "hello page");
  EXPECT_FALSE(brotli_decompress(z.data(), z.size(), 9));
  EXPECT_FALSE(brotli_decompress(z.data(), z.size(), 11));
  EXPECT_FALSE(brotli_decompress(z.data(), z.size() - 1, 10));
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(brotli_decompress(garbage, sizeof garbage, 4));
}

TEST(PageFolder, ServesFilesBelowTheFolderOnly) {
  const pacewise::testing::TempFolder folder("pacewise-pages");
  const std::filesystem::path& root = folder.path();
  std::filesystem::create_directories(root / "site" / "assets");
  std::ofstream(root / "site" / "index.html") << "<p>test page</p>";
  std::ofstream(root / "site" / "assets" / "app.js") << "1+1";
  std::ofstream(root / "secret.txt") << "secret";
  PageAssets pages({}, (root / "site").string());
  EXPECT_EQ(*pages.find("/")->content, "<p>test page</p>");
  EXPECT_EQ(*pages.find("/assets/app.js")->content, "1+1");
  EXPECT_EQ(*pages.find("/some/route")->content, "<p>test page</p>");
  // Both paths climb to secret.txt, which lies beside "site"; they get neither that file nor the
  // page.
  EXPECT_FALSE(pages.find("/../secret.txt"));
  EXPECT_FALSE(pages.find("/assets/../../secret.txt"));
  EXPECT_EQ(*pages.find("/assets")->content, "<p>test page</p>");  // a folder: a route, not the folder
}

TEST(MimeType, ByExtensionWithoutCase) {
  EXPECT_EQ(mime_type_for("/a/clip.MP4"), "video/mp4");
  EXPECT_EQ(mime_type_for("/pacewise.svg"), "image/svg+xml");
  EXPECT_EQ(mime_type_for("/assets/index-x.css"), "text/css");
  EXPECT_EQ(mime_type_for("/a/noext"), "application/octet-stream");
  // The dot belongs to the folder "a.b"; only the last path segment can supply an extension.
  EXPECT_EQ(mime_type_for("/a.b/noext"), "application/octet-stream");
}

}  // namespace
}  // namespace pacewise::shell
