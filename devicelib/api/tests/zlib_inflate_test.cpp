/*
 * Writes compressed files to a scratch folder, inflates them and compares the result code and the
 * bytes of the copy. The result says less than the copy does: truncated, damaged and foreign input
 * also count as inflated, and the difference shows in how much was written. Refusals with a code
 * of their own are kept for output over the limit and for sources that are no regular files. An
 * existing destination is left alone, so tests that inflate repeatedly remove the copy in between.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "api/zlib_inflate.h"
#include "core/parser/tests/support/temp_folder.h"
#include "foundation/text/encoding.h"
#include "testing/devicelib/zlib_stream.h"

namespace {

class Inflation : public ::testing::Test {
 protected:
  int Inflate(const std::string& compressed) {
    WriteFile(source_, compressed);
    return InflateZlibFile(source_, destination_);
  }
  // Has to stay the first member: the two paths below are initialised from it, in the order of
  // declaration.
  ScopedTempFolder folder_;
  std::string source_ = folder_.File("run.xrz");
  std::string destination_ = folder_.File("run.xrk");
};

}  // namespace

TEST(ZlibStreamBuilder, MakesTheKnownStreamOfNothing) {
  // The length is given because the stream contains zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(ZlibCompress(""), std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
}

TEST_F(Inflation, WholeStreamsComeBackExactly) {
  // The sizes include none, one byte, exactly one output buffer, one byte more, and several
  // buffers with a part-filled last one, where a loop over buffers is most likely to lose or
  // repeat bytes.
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{16384}, size_t{16385}, size_t{200000}, kInflateOutputBufferSize,
        kInflateOutputBufferSize + 1, 3 * kInflateOutputBufferSize + 7}) {
    const std::string data = NoisyBytes(size);
    // Without this the second round would meet the first round's copy, which is not replaced, and
    // compare the wrong bytes.
    std::filesystem::remove(destination_);
    ASSERT_EQ(Inflate(ZlibCompress(data)), 0) << size;
    EXPECT_EQ(ReadFile(destination_), data) << size;
  }
}

TEST_F(Inflation, CompressedInputOfExactlyOneBufferIsComplete) {
  // Stored blocks make the compressed size follow the data size: find a stream of exactly one
  // input buffer.
  std::string data, compressed;
  // Level 0 stores the data as it is and adds a few bytes around it. Starting 100 bytes below the
  // buffer size, the data grows by one byte a round until the stream fills the buffer exactly. The
  // check after the loop stops the test if no size fits.
  for (size_t size = kInflateInputBufferSize - 100;
       size < kInflateInputBufferSize && compressed.size() != kInflateInputBufferSize; ++size) {
    data = NoisyBytes(size, 3);
    compressed = ZlibCompress(data, 0);
  }
  ASSERT_EQ(compressed.size(), kInflateInputBufferSize);
  ASSERT_EQ(Inflate(compressed), 0);
  EXPECT_EQ(ReadFile(destination_), data);
}

TEST_F(Inflation, BytesAfterTheStreamAreIgnored) {
  const std::string data = NoisyBytes(5000);
  ASSERT_EQ(Inflate(ZlibCompress(data) + "trailing bytes"), 0);
  EXPECT_EQ(ReadFile(destination_), data);
}

TEST_F(Inflation, TruncatedStreamKeepsWhatCameBeforeTheCut) {
  const std::string data = NoisyBytes(100000);
  const std::string compressed = ZlibCompress(data);
  // Half a stream is no failure. How much comes out depends on where the compressed blocks fall,
  // so the test asks for a true prefix, longer than nothing and shorter than the 100000 bytes, and
  // not for an exact length.
  ASSERT_EQ(Inflate(compressed.substr(0, compressed.size() / 2)), 0);
  const std::string prefix = ReadFile(destination_);
  EXPECT_GT(prefix.size(), 0u);
  EXPECT_LT(prefix.size(), data.size());
  EXPECT_EQ(prefix, data.substr(0, prefix.size()));
}

TEST_F(Inflation, BytesThatAreNoZlibStreamLeaveAnEmptyCopy) {
  const std::string data = NoisyBytes(5000);
  // The gzip and raw cases hold valid deflate data in another wrapping, so they show that only the
  // zlib form is accepted.
  const std::pair<const char*, std::string> cases[] = {
      {"text", "this is not a zlib stream at all"},
      {"gzip", DeflateWrapped(data, 31)},
      {"raw deflate", DeflateWrapped(data, -15)},
  };
  for (const auto& [what, bytes] : cases) {
    EXPECT_EQ(Inflate(bytes), kInflated) << what;
    EXPECT_EQ(ReadFile(destination_), "") << what;
    std::filesystem::remove(destination_);
  }
}

TEST_F(Inflation, EmptySourceLeavesAnEmptyFile) {
  // Unlike a missing source, an empty one does create the destination, with no bytes in it.
  ASSERT_EQ(Inflate(""), 0);
  EXPECT_EQ(std::filesystem::file_size(destination_), 0u);
}

TEST_F(Inflation, DamagedStreamKeepsTheBytesInflatedBeforeTheDamage) {
  const std::string data = NoisyBytes(60000);
  std::string compressed = ZlibCompress(data);
  compressed.back() ^= 0x55;  // the check value: found wrong only after all data
  EXPECT_EQ(Inflate(compressed), 0);
  EXPECT_EQ(ReadFile(destination_), data);
}

// A file that cannot be opened is left to the reader, which meets no copy and says so.
TEST_F(Inflation, MissingSourceCreatesNothing) {
  EXPECT_EQ(InflateZlibFile(folder_.File("missing.xrz"), destination_), kInflated);
  EXPECT_FALSE(std::filesystem::exists(destination_));
}

TEST_F(Inflation, ExistingDestinationIsNeverReplaced) {
  WriteFile(destination_, "the user's own file");
  // The result does not tell that nothing was written; the old content in the destination does.
  EXPECT_EQ(Inflate(ZlibCompress("new content")), kInflated);
  EXPECT_EQ(ReadFile(destination_), "the user's own file");
}

TEST_F(Inflation, DestinationInAMissingFolderCreatesNothing) {
  WriteFile(source_, ZlibCompress("content"));
  // The folders above the destination are not made for it.
  EXPECT_EQ(InflateZlibFile(source_, folder_.File("no/such/folder/run.xrk")), kInflated);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("no/such/folder")));
}

TEST_F(Inflation, SizeLimitHoldsToTheByteAndARefusalRemovesTheCopy) {
  const std::string data = NoisyBytes(3 * kInflateOutputBufferSize + 5);
  const std::string compressed = ZlibCompress(data);
  struct Case {
    uint64_t limit;
    int result;
  };
  // A limit equal to the data size passes and one byte less is refused. One output buffer is a
  // limit that is reached exactly while more data follows, and 1 is passed within the first
  // buffer.
  for (const Case& c : {Case{data.size(), kInflated}, Case{data.size() - 1, kInflateTooLarge},
                        Case{kInflateOutputBufferSize, kInflateTooLarge}, Case{1, kInflateTooLarge}}) {
    std::filesystem::remove(destination_);
    SetInflationLimitForTesting(c.limit);
    // Receives the limit that was in force, on success as well as on refusal.
    uint64_t applied = 0;
    WriteFile(source_, compressed);
    EXPECT_EQ(InflateZlibFile(source_, destination_, &applied), c.result) << c.limit;
    EXPECT_EQ(applied, c.limit);
    // The copy stays just when the result is kInflated; a refusal takes away what was already
    // written.
    EXPECT_EQ(std::filesystem::exists(destination_), c.result == kInflated) << c.limit;
  }
  // Zero brings back the built-in limit, which the next line confirms.
  SetInflationLimitForTesting(0);
  EXPECT_EQ(InflationLimit(), kMaxInflatedSize);
}

TEST_F(Inflation, SpecialFilesAreRefusedWithoutWaiting) {
  const std::string fifo = folder_.File("pipe.xrz");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(InflateZlibFile(fifo, destination_), kInflateNotARegularFile);
  // A folder is refused with the same code as the pipe.
  EXPECT_EQ(InflateZlibFile(folder_.Path(), destination_), kInflateNotARegularFile);
  EXPECT_FALSE(std::filesystem::exists(destination_));
}

TEST_F(Inflation, WidePathsReachTheSameFiles) {
  WriteFile(source_, ZlibCompress("wide"));
  // The accented letter is outside ASCII, so the file is found again only if the wide path and its
  // UTF-8 form name the same file.
  const std::u16string wideDestination = folder_.WidePath() + u"r\u00e9sultat.xrk";
  ASSERT_EQ(ILz77::DecodeFile(Utf8ToWStr(source_), wideDestination), 0);
  EXPECT_EQ(ReadFile(WStrToUtf8(wideDestination)), "wide");
}
