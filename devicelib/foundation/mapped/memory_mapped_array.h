#pragma once
// Fixed-size records in a disk file, reached through a mapped window that moves along the file.
// A window holds AllocationGranularity() records. While appending, the window is a buffer in
// memory that is written to its place in the file when the window moves or the file closes:
// a fresh page of a mapped file costs a fault and the file system's work on every first touch. Callers read
// and write records in place through the pointers handed out; a pointer is valid until the next call that may
// move the window. Every failure shows only as a null view (and a log message).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "os/shared_large_pages.h"

class MemoryMappedArray {
 public:
  enum Mode : uint32_t {
    kClosed = 1,        // nothing open
    kAppend = 2,        // write from record 0; the file is cut to its data at every unmap
    kReadWrite = 3,     // records in place, window by window (any other value acts like this)
    kWindowedRead = 4,  // existing file, read-only, window by window
    kWholeRead = 5,     // existing file, read-only, one view of the whole file
  };

  MemoryMappedArray(const std::u16string& path, uint32_t recordSize, uint32_t mode, bool deleteOnClose);
  virtual ~MemoryMappedArray();
  MemoryMappedArray(const MemoryMappedArray&) = delete;
  MemoryMappedArray& operator=(const MemoryMappedArray&) = delete;

  // Mode 2: the slot of the next record, to be written whole (the window is not cleared); true
  // when this call started a new window. Inline for the record that fits the window: every
  // sample of a walk comes this way. The first window starts as a small buffer and moves into
  // a whole one when it fills, so a store of a few records holds a few pages: `relocated`, when
  // given, then gets how many bytes further on the window's records now lie (0 otherwise).
  bool AppendRecord(void** record, std::ptrdiff_t* relocated = nullptr) {
    if (mode_ == kAppend && viewBase_ && size_t(recordsUsed_ + 1) * recordSize_ <= viewLength_) {
      *record = viewBase_ + size_t(recordsUsed_) * recordSize_;
      ++recordsUsed_;
      return false;
    }
    return AppendRecordMovingWindow(record, relocated);
  }
  // Modes 3 and 4: the next stored record, null at the end; true when the window moved.
  bool NextRecord(void** record);
  uint64_t GetRecordCount() const;
  // Unmaps, switches to mode and maps again from the first record; gives back the view base.
  void Reopen(uint32_t mode, void** base);
  void Close();
  void* GetWholeFileBase() const;
  // Mode 5: the records [first, end) have been read and will not be again; their pages leave
  // the process, so a long store read from end to end never holds all of itself in memory.
  void ReleaseWholeViewRecords(uint64_t first, uint64_t end) const;
  int64_t GetWholeFileSize() const;
  bool IsMapped() const { return viewBase_ != nullptr; }
  const std::u16string& GetFileName() const { return path_; }

 private:
  bool AppendRecordMovingWindow(void** record, std::ptrdiff_t* relocated);
  bool GrowFirstWindow(std::ptrdiff_t* relocated);
  bool ReserveWholeWindow();
  bool HoldsAppendBuffer() const;
  void MapFileIntoMemoryRead();
  void MapFileIntoMemoryWrite();
  void UnmapFileFromMemory();
  void MapInPresentMode();
  void MapView(bool write, const char* name);
  bool UseAppendWindow();
  void WriteAppendWindow();
  size_t ViewLength() const;

  uint8_t* viewBase_ = nullptr;
  os::SharedLargePages appendWindow_;       // mode 2: only the records in use are set
  std::unique_ptr<uint8_t[]> firstWindow_;  // mode 2: the small start of the first window
  uint32_t recordSize_;
  uint32_t recordsUsed_ = 0;
  uint32_t windowSize_;
  uint32_t windowIndex_ = 0;
  int64_t mappingSize_ = 0;
  std::u16string path_;
  int file_ = -1;
  bool mapping_ = false;  // the file has been sized for the mapping
  bool deleteOnClose_;
  uint32_t mode_;
  size_t viewLength_ = 0;
};
