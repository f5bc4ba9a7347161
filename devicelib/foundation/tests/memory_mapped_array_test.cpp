/*
 * Appends and reads fixed-size records in files that are mapped one window at a time. The helpers
 * fill and decode 12-byte slots and step through an array until it hands out a null slot. A window
 * holds G records, so the tests use counts around G to cross its edge. While appending, the file
 * is longer than its data and is cut to size at close, so final sizes are checked only after Close
 * or destruction.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "foundation/mapped/memory_mapped_array.h"
#include "os/file_mapping.h"
#include "temp_folder.h"

namespace {

// A 12-byte record of the channel stores: 64-bit time, 32-bit value.
struct Record {
  uint64_t time;
  uint32_t value;
};
// Adds up the fields instead of using sizeof(Record), which alignment may pad to 16 bytes.
static_assert(sizeof(uint64_t) + sizeof(uint32_t) == 12);

// Copies bytes because slots are 12 bytes apart: record 1 starts at byte 12, which is not aligned
// for a 64-bit store.
void Put(void* slot, uint64_t time, uint32_t value) {
  std::memcpy(slot, &time, 8);
  std::memcpy(static_cast<char*>(slot) + 8, &value, 4);
}

Record Get(const void* slot) {
  Record r{};
  std::memcpy(&r.time, slot, 8);
  std::memcpy(&r.value, static_cast<const char*>(slot) + 8, 4);
  return r;
}

// Mappings must start at a multiple of this granularity. A window of G records spans 12 * G bytes,
// a multiple for any record size; with G = 4096 that is 49152 bytes.
const uint64_t G = os::AllocationGranularity();

// Appends records first to first + count - 1 (time i, value i * 3) and reports which appends
// started a window.
std::vector<uint64_t> AppendRecords(MemoryMappedArray& a, uint64_t count, uint64_t first = 0) {
  std::vector<uint64_t> newWindows;
  for (uint64_t i = first; i < first + count; ++i) {
    void* slot = nullptr;
    // The result reports a move to a new window, not success; failure shows only as a null slot.
    // The first window is not reported.
    if (a.AppendRecord(&slot)) newWindows.push_back(i);
    EXPECT_NE(slot, nullptr);
    if (!slot) break;
    Put(slot, i, static_cast<uint32_t>(i * 3));
  }
  return newWindows;
}

// Reads every record in mode 4; answers the records and where new windows began.
std::vector<Record> ReadAll(MemoryMappedArray& a, std::vector<uint64_t>* newWindows = nullptr) {
  std::vector<Record> out;
  for (;;) {
    void* slot = nullptr;
    const bool moved = a.NextRecord(&slot);
    if (!slot) break;
    // Taken before the push, so it is the index of the first record in the new window.
    if (moved && newWindows) newWindows->push_back(out.size());
    out.push_back(Get(slot));
  }
  return out;
}

TEST(MemoryMappedArray, AppendingOnePastAWindowGrowsByAWindowAndIsCutToTheDataAtClose) {
  TempFolder tmp;
  const std::string path = tmp / "store.tmp";
  MemoryMappedArray a(tmp.wide("store.tmp"), 12, MemoryMappedArray::kAppend, false);
  ASSERT_TRUE(a.IsMapped());
  EXPECT_EQ(FileSize(path), 0);  // a store of few records never reserves a window
  EXPECT_EQ(AppendRecords(a, 2000), std::vector<uint64_t>{});
  EXPECT_EQ(FileSize(path), static_cast<long long>(12 * G));  // one window reserved
  // Continues at record 2000 up to record G, the first that no longer fits, so only that append
  // reports a move.
  EXPECT_EQ(AppendRecords(a, G + 1 - 2000, 2000), std::vector<uint64_t>{G});
  EXPECT_EQ(FileSize(path), static_cast<long long>(2 * 12 * G));
  EXPECT_EQ(a.GetRecordCount(), G + 1);
  a.Close();
  EXPECT_FALSE(a.IsMapped());
  EXPECT_EQ(a.GetRecordCount(), 0u);
  // With G = 4096, the 98304 reserved bytes shrink to 49164, exactly 4097 records. Without the cut
  // a reader would take the unused tail for records.
  EXPECT_EQ(FileSize(path), static_cast<long long>(12 * (G + 1)));

  void* base = nullptr;
  a.Reopen(MemoryMappedArray::kWindowedRead, &base);
  EXPECT_NE(base, nullptr);
  EXPECT_EQ(a.GetRecordCount(), G + 1);
  const auto records = ReadAll(a);
  ASSERT_EQ(records.size(), G + 1);
  for (uint64_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(records[i].time, i);
    ASSERT_EQ(records[i].value, i * 3);
  }
}

TEST(MemoryMappedArray, AStoreWithoutRecordsIsCutToZeroAndReadsAsEmpty) {
  TempFolder tmp;
  MemoryMappedArray a(tmp.wide("empty.tmp"), 12, MemoryMappedArray::kAppend, false);
  a.Close();
  EXPECT_EQ(FileSize(tmp / "empty.tmp"), 0);
  // A junk pointer, so the null checked below must have been written by the call. Other tests
  // prepare their slots the same way.
  void* base = reinterpret_cast<void*>(1);
  a.Reopen(MemoryMappedArray::kWindowedRead, &base);
  EXPECT_EQ(base, nullptr);
  EXPECT_FALSE(a.IsMapped());
  EXPECT_EQ(a.GetRecordCount(), 0u);
  void* slot = reinterpret_cast<void*>(1);
  EXPECT_FALSE(a.NextRecord(&slot));
  EXPECT_EQ(slot, nullptr);
}

TEST(MemoryMappedArray, WindowedReadOfTwoWindowsMovesOnceAndDropsAPartialRecord) {
  TempFolder tmp;
  {
    MemoryMappedArray w(tmp.wide("two.tmp"), 12, MemoryMappedArray::kAppend, false);
    // Fills both windows to the last byte, so no third one is reserved and closing has nothing to
    // cut.
    AppendRecords(w, 2 * G);
  }
  EXPECT_EQ(FileSize(tmp / "two.tmp"), static_cast<long long>(24 * G));
  // Seven stray bytes at the end are no record.
  { std::ofstream(tmp / "two.tmp", std::ios::binary | std::ios::app) << "partial"; }
  MemoryMappedArray r(tmp.wide("two.tmp"), 12, MemoryMappedArray::kWindowedRead, false);
  // (24 * G + 7) / 12 rounds down to 2 * G.
  EXPECT_EQ(r.GetRecordCount(), 2 * G);
  std::vector<uint64_t> moves;
  const auto records = ReadAll(r, &moves);
  EXPECT_EQ(records.size(), 2 * G);
  EXPECT_EQ(moves, std::vector<uint64_t>{G});
  EXPECT_EQ(records.back().time, 2 * G - 1);
}

TEST(MemoryMappedArray, AFileThatShrinksWhileReadIsReadOnlyToItsNewEnd) {
  TempFolder tmp;
  {
    MemoryMappedArray w(tmp.wide("shrink.tmp"), 12, MemoryMappedArray::kAppend, false);
    AppendRecords(w, 2 * G);
  }
  MemoryMappedArray r(tmp.wide("shrink.tmp"), 12, MemoryMappedArray::kWindowedRead, false);
  EXPECT_EQ(r.GetRecordCount(), 2 * G);
  // Uses up exactly the first window. The next read has to map the second one, and that is when
  // the changed file length is noticed.
  for (uint64_t i = 0; i < G; ++i) {
    void* slot = nullptr;
    r.NextRecord(&slot);
    ASSERT_NE(slot, nullptr);
  }
  // Leaves five whole records and three stray bytes past the first window. Touching mapped pages
  // wholly beyond the end of a file raises SIGBUS, so the old count must not be trusted here.
  ASSERT_EQ(::truncate((tmp / "shrink.tmp").c_str(), static_cast<off_t>(12 * G + 12 * 5 + 3)), 0);
  EXPECT_EQ(ReadAll(r).size(), 5u);
}

TEST(MemoryMappedArray, AFileThatGrowsWhileReadIsReadToItsNewEndWhenTheWindowMoves) {
  TempFolder tmp;
  {
    MemoryMappedArray w(tmp.wide("grow.tmp"), 12, MemoryMappedArray::kAppend, false);
    AppendRecords(w, 2 * G);
  }
  MemoryMappedArray r(tmp.wide("grow.tmp"), 12, MemoryMappedArray::kWindowedRead, false);
  EXPECT_EQ(r.GetRecordCount(), 2 * G);
  for (uint64_t i = 0; i < G; ++i) {
    void* slot = nullptr;
    r.NextRecord(&slot);
    ASSERT_NE(slot, nullptr);
  }
  // Extends the file with zeros to three windows, although the count at opening was two.
  ASSERT_EQ(::truncate((tmp / "grow.tmp").c_str(), static_cast<off_t>(12 * 3 * G)), 0);
  EXPECT_EQ(ReadAll(r).size(), 2 * G);  // the rest of the second window and the whole third
}

TEST(MemoryMappedArray, ReadWriteModeChangesRecordsInPlace) {
  TempFolder tmp;
  // The delete flag is set, yet the file outlives both Close and Reopen below; it must last as
  // long as the object does.
  MemoryMappedArray a(tmp.wide("rw.tmp"), 12, MemoryMappedArray::kAppend, true);
  AppendRecords(a, G + 10);
  // Switching from append cuts the file first, so the count is the G + 10 written and not the two
  // reserved windows.
  a.Reopen(MemoryMappedArray::kReadWrite, nullptr);
  EXPECT_EQ(a.GetRecordCount(), G + 10);
  uint64_t n = 0;
  for (;;) {
    void* slot = nullptr;
    a.NextRecord(&slot);
    if (!slot) break;
    Record r = Get(slot);
    // The slot points into the mapping, so this changes the file without a separate write call.
    // The records span two windows, and changes in the first must survive the move to the second.
    Put(slot, r.time + 1000, r.value);
    ++n;
  }
  EXPECT_EQ(n, G + 10);
  a.Close();
  a.Reopen(MemoryMappedArray::kWindowedRead, nullptr);
  const auto records = ReadAll(a);
  ASSERT_EQ(records.size(), G + 10);
  EXPECT_EQ(records[0].time, 1000u);
  EXPECT_EQ(records[G + 9].time, G + 9 + 1000);
  EXPECT_EQ(records[G + 9].value, (G + 9) * 3);
}

TEST(MemoryMappedArray, WholeFileViewOnlyInModeFive) {
  TempFolder tmp;
  WriteFile(tmp / "whole.bin", "0123456789");
  MemoryMappedArray whole(tmp.wide("whole.bin"), 1, MemoryMappedArray::kWholeRead, false);
  ASSERT_NE(whole.GetWholeFileBase(), nullptr);
  EXPECT_EQ(whole.GetWholeFileSize(), 10);
  EXPECT_EQ(std::string(static_cast<const char*>(whole.GetWholeFileBase()), 10), "0123456789");
  void* slot = reinterpret_cast<void*>(1);
  EXPECT_FALSE(whole.NextRecord(&slot));
  EXPECT_EQ(slot, nullptr);

  // Mapped, but the whole-file getters still answer null and 0, because a window need not cover
  // the whole file.
  MemoryMappedArray windowed(tmp.wide("whole.bin"), 1, MemoryMappedArray::kWindowedRead, false);
  EXPECT_TRUE(windowed.IsMapped());
  EXPECT_EQ(windowed.GetWholeFileBase(), nullptr);
  EXPECT_EQ(windowed.GetWholeFileSize(), 0);

  MemoryMappedArray missing(tmp.wide("absent.bin"), 1, MemoryMappedArray::kWholeRead, false);
  EXPECT_EQ(missing.GetWholeFileBase(), nullptr);
  EXPECT_EQ(missing.GetWholeFileSize(), 0);
  // Opening for reading must not create the file.
  EXPECT_FALSE(Exists(tmp / "absent.bin"));
  // A mapping of length zero is not possible, so an empty file counts as not mapped.
  WriteFile(tmp / "zero.bin", "");
  MemoryMappedArray zero(tmp.wide("zero.bin"), 1, MemoryMappedArray::kWholeRead, false);
  EXPECT_FALSE(zero.IsMapped());
  EXPECT_EQ(zero.GetWholeFileSize(), 0);
}

// Repeats the append to show that a failure leaves a state in which later calls fail just as
// quietly.
TEST(MemoryMappedArray, AppendingInAMissingFolderAnswersNullEveryTime) {
  TempFolder tmp;
  MemoryMappedArray a(tmp.wide("no/such/folder/x.tmp"), 12, MemoryMappedArray::kAppend, true);
  EXPECT_FALSE(a.IsMapped());
  for (int i = 0; i < 3; ++i) {
    void* slot = reinterpret_cast<void*>(1);
    EXPECT_FALSE(a.AppendRecord(&slot));
    EXPECT_EQ(slot, nullptr);
  }
  EXPECT_EQ(a.GetRecordCount(), 0u);
}

TEST(MemoryMappedArray, AppendOutsideModeTwoAndNextRecordInModeTwoAnswerNull) {
  TempFolder tmp;
  MemoryMappedArray a(tmp.wide("m.tmp"), 12, MemoryMappedArray::kAppend, true);
  AppendRecords(a, 3);
  void* slot = reinterpret_cast<void*>(1);
  EXPECT_FALSE(a.NextRecord(&slot));
  EXPECT_EQ(slot, nullptr);
  a.Reopen(MemoryMappedArray::kWindowedRead, nullptr);
  slot = reinterpret_cast<void*>(1);
  EXPECT_FALSE(a.AppendRecord(&slot));
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(a.GetFileName(), tmp.wide("m.tmp"));
}

TEST(MemoryMappedArray, AppendingToAnExistingFileReplacesItsContent) {
  TempFolder tmp;
  WriteFile(tmp / "old.tmp", std::string(1000, 'x'));
  {
    MemoryMappedArray a(tmp.wide("old.tmp"), 12, MemoryMappedArray::kAppend, false);
    AppendRecords(a, 2);
  }
  EXPECT_EQ(FileSize(tmp / "old.tmp"), 24);
  // Bytes 8 to 11 hold the value of record 0, which is 0 * 3; an old 'x' would show here.
  EXPECT_EQ(ReadFile(tmp / "old.tmp").substr(8, 4), std::string("\0\0\0\0", 4));
}

TEST(MemoryMappedArray, DeleteOnCloseRemovesTheFileOnlyWhenAsked) {
  TempFolder tmp;
  {
    MemoryMappedArray keep(tmp.wide("keep.tmp"), 16, MemoryMappedArray::kAppend, false);
    MemoryMappedArray drop(tmp.wide("drop.tmp"), 16, MemoryMappedArray::kAppend, true);
    AppendRecords(keep, 1);
    AppendRecords(drop, 1);
    // The file exists while the array is in use and goes away only when the scope destroys the
    // array.
    EXPECT_TRUE(Exists(tmp / "drop.tmp"));
  }
  EXPECT_EQ(FileSize(tmp / "keep.tmp"), 16);
  EXPECT_FALSE(Exists(tmp / "drop.tmp"));
}

TEST(MemoryMappedArray, ClosedModeMapsNothing) {
  TempFolder tmp;
  MemoryMappedArray a(tmp.wide("closed.tmp"), 12, MemoryMappedArray::kClosed, false);
  EXPECT_FALSE(a.IsMapped());
  EXPECT_FALSE(Exists(tmp / "closed.tmp"));
  void* base = reinterpret_cast<void*>(1);
  a.Reopen(MemoryMappedArray::kClosed, &base);
  EXPECT_EQ(base, nullptr);
}

}  // namespace
