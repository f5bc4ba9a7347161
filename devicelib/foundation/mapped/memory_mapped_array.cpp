#include "foundation/mapped/memory_mapped_array.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "os/file_mapping.h"
#include "os/wide_files.h"

namespace {

const char* const kReadName = "MemoryMappedArray::MapFileIntoMemoryRead";
const char* const kWriteName = "MemoryMappedArray::MapFileIntoMemoryWrite";
const char* const kUnmapName = "MemoryMappedArray::UnmapFileFromMemory";
const char* const kWindowName = "MemoryMappedArray::AppendWindow";

// Enough for a store of a few hundred records: most of a damaged file's channels, and the
// ones a channel map makes and drops again, never need more.
constexpr size_t kFirstWindowBytes = 16 * 1024;

void LogWithPath(const char* name, const char16_t* format, const std::u16string& path, int error) {
  DEVICELIB_LOG(kLogModuleFileSystem, kLogError, name, format, path.c_str(), static_cast<unsigned>(error));
}

void LogCode(const char16_t* format, int error) {
  DEVICELIB_LOG(kLogModuleFileSystem, kLogError, kUnmapName, format, static_cast<unsigned>(error));
}

// The path's bytes; a path holding a zero unit names no file.
std::string NativeOrEmpty(const std::u16string& path) {
  std::string native;
  return os::NativePath(path, &native) ? native : std::string();
}

bool IsReadMode(uint32_t mode) {
  return mode == MemoryMappedArray::kWindowedRead || mode == MemoryMappedArray::kWholeRead;
}

}  // namespace

MemoryMappedArray::MemoryMappedArray(const std::u16string& path, uint32_t recordSize, uint32_t mode,
                                     bool deleteOnClose)
    : recordSize_(recordSize == 0 ? 1 : recordSize),
      windowSize_(os::AllocationGranularity() * recordSize_),
      path_(path),
      deleteOnClose_(deleteOnClose),
      mode_(mode) {
  if (mode_ != kClosed) MapInPresentMode();
}

MemoryMappedArray::~MemoryMappedArray() {
  UnmapFileFromMemory();
  if (deleteOnClose_) os::RemoveFile(path_);
}

void MemoryMappedArray::MapInPresentMode() {
  if (IsReadMode(mode_))
    MapFileIntoMemoryRead();
  else
    MapFileIntoMemoryWrite();
}

size_t MemoryMappedArray::ViewLength() const {
  const int64_t offset = int64_t(windowSize_) * windowIndex_;
  const int64_t left = mappingSize_ - offset;
  return left <= 0 ? 0 : static_cast<size_t>(std::min<int64_t>(windowSize_, left));
}

void MemoryMappedArray::MapView(bool write, const char* name) {
  int error = 0;
  const size_t length = mode_ == kWholeRead ? static_cast<size_t>(mappingSize_) : ViewLength();
  const int64_t offset = mode_ == kWholeRead ? 0 : int64_t(windowSize_) * windowIndex_;
  void* view = os::MapFileView(file_, write, offset, length, &error);
  if (!view) {
    LogWithPath(name, u"Could not create Map View of File for File %s . System Error Code : 0x%x", path_,
                error);
    UnmapFileFromMemory();
    return;
  }
  viewBase_ = static_cast<uint8_t*>(view);
  viewLength_ = length;
}

void MemoryMappedArray::MapFileIntoMemoryRead() {
  int error = 0;
  file_ = os::OpenFileForMapping(NativeOrEmpty(path_), false, &error);
  if (file_ < 0) {
    LogWithPath(kReadName, u"Could not Open File %s for Memory Mapping. System Error Code : 0x%x", path_,
                error);
    UnmapFileFromMemory();
    return;
  }
  int64_t length = 0;
  if (!os::GetFileLength(file_, &length, &error) || length <= 0) {
    mappingSize_ = length > 0 ? length : 0;
    UnmapFileFromMemory();  // an empty file is no error: no view, no message
    return;
  }
  mappingSize_ = length;
  mapping_ = true;  // a read-only mapping needs no preparation of the file
  MapView(false, kReadName);
}

void MemoryMappedArray::MapFileIntoMemoryWrite() {
  int error = 0;
  file_ = os::OpenFileForMapping(NativeOrEmpty(path_), true, &error);
  if (file_ < 0) {
    LogWithPath(kWriteName, u"Could not Open File %s for Memory Mapping. System Error Code : 0x%x", path_,
                error);
    UnmapFileFromMemory();
    return;
  }
  if (mode_ == kAppend) {
    mappingSize_ = int64_t(windowSize_) * (int64_t(windowIndex_) + 1);
  } else {
    int64_t length = 0;
    if (!os::GetFileLength(file_, &length, &error) || length <= 0) {
      mappingSize_ = length > 0 ? length : 0;
      UnmapFileFromMemory();
      return;
    }
    mappingSize_ = length;
  }
  mapping_ = true;
  if (mode_ == kAppend) {
    if (!UseAppendWindow()) UnmapFileFromMemory();
    return;
  }
  MapView(true, kWriteName);
}

bool MemoryMappedArray::UseAppendWindow() {
  // Left unfilled: every record handed out is written whole before the window goes to the file,
  // and only the records in use are written, so a fill would only touch pages a short file
  // never uses. A whole window is faulted in at once, on large pages: a store that never
  // fills a first small one (a channel of few samples, made again and again by a damaged file)
  // costs neither the memory nor the faults.
  const size_t small = kFirstWindowBytes / recordSize_ * recordSize_;
  if (!appendWindow_.Data() && windowIndex_ == 0 && small != 0 && small < windowSize_) {
    if (!firstWindow_) firstWindow_.reset(new (std::nothrow) uint8_t[small]);
    if (firstWindow_) {
      viewBase_ = firstWindow_.get();
      viewLength_ = small;
      return true;
    }
  }
  if (!ReserveWholeWindow()) return false;
  if (!appendWindow_.Data()) appendWindow_ = os::SharedLargePages(windowSize_);
  if (!appendWindow_.Data()) {
    LogWithPath(kWindowName, u"Could not allocate the window for File %s . System Error Code : 0x%x", path_,
                ENOMEM);
    return false;
  }
  firstWindow_.reset();
  viewBase_ = appendWindow_.Data();
  viewLength_ = windowSize_;
  return true;
}

bool MemoryMappedArray::ReserveWholeWindow() {
  // The file's room for a whole window is made when the window is: a store that never leaves
  // its small start makes none, and a full disk shows before the records are taken.
  int error = 0;
  if (os::ReserveFileLength(file_, int64_t(windowSize_) * (int64_t(windowIndex_) + 1), &error)) return true;
  LogWithPath(kWriteName, u"Could not create File Mapping for File %s . System Error Code : 0x%x", path_,
              error);
  return false;
}

bool MemoryMappedArray::GrowFirstWindow(std::ptrdiff_t* relocated) {
  if (!ReserveWholeWindow()) return false;
  os::SharedLargePages whole(windowSize_);
  if (!whole.Data()) {
    LogWithPath(kWindowName, u"Could not allocate the window for File %s . System Error Code : 0x%x", path_,
                ENOMEM);
    return false;
  }
  std::memcpy(whole.Data(), viewBase_, size_t(recordsUsed_) * recordSize_);
  if (relocated)
    *relocated = static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(whole.Data()) -
                                             reinterpret_cast<std::uintptr_t>(viewBase_));
  appendWindow_ = std::move(whole);
  firstWindow_.reset();
  viewBase_ = appendWindow_.Data();
  viewLength_ = windowSize_;
  return true;
}

bool MemoryMappedArray::HoldsAppendBuffer() const {
  return viewBase_ && (viewBase_ == appendWindow_.Data() || viewBase_ == firstWindow_.get());
}

void MemoryMappedArray::WriteAppendWindow() {
  const size_t used = size_t(recordsUsed_) * recordSize_;
  int error = 0;
  if (!os::WriteFileAt(file_, viewBase_, used, int64_t(windowSize_) * windowIndex_, &error))
    LogWithPath(kWindowName, u"Could not write the window of File %s . System Error Code : 0x%x", path_,
                error);
}

void MemoryMappedArray::UnmapFileFromMemory() {
  int error = 0;
  if (HoldsAppendBuffer()) {
    WriteAppendWindow();
    viewBase_ = nullptr;
    viewLength_ = 0;
  } else if (viewBase_) {
    if (!os::UnmapFileView(viewBase_, viewLength_, &error))
      LogCode(u"Failed to Unmap View of File. System Error Code : 0x%x", error);
    viewBase_ = nullptr;
    viewLength_ = 0;
  }
  mapping_ = false;  // nothing to close: the mapping is the view itself here
  if (file_ < 0) return;
  if (mode_ == kAppend) {
    const int64_t end = int64_t(windowSize_) * windowIndex_ + int64_t(recordsUsed_) * recordSize_;
    if (!os::SetFileLength(file_, end, &error))
      LogCode(u"Failed to Set End of File for Memory Mapped File. System Error Code : 0x%x", error);
  }
  // A file removed on close is read back only through the page cache: handing it to the disk
  // would only make its removal wait for the writes.
  if (!IsReadMode(mode_) && !deleteOnClose_ && !os::FlushFile(file_, &error))
    LogCode(u"Failed to Flash File Buffers for Memory Mapped File. System Error Code : 0x%x", error);
  if (!os::CloseFile(file_, &error))
    LogCode(u"Failed to Close Handle for File. System Error Code : 0x%x", error);
  file_ = -1;
}

bool MemoryMappedArray::AppendRecordMovingWindow(void** record, std::ptrdiff_t* relocated) {
  *record = nullptr;
  if (relocated) *relocated = 0;
  if (mode_ != kAppend) return false;
  bool newWindow = false;
  if (viewBase_ && viewBase_ == firstWindow_.get() &&
      uint64_t(recordsUsed_ + 1) * recordSize_ <= windowSize_) {
    // The records so far stay where a failed move leaves them, to be written out at the close.
    if (!GrowFirstWindow(relocated)) return false;
  } else if (uint64_t(recordsUsed_ + 1) * recordSize_ > windowSize_) {
    UnmapFileFromMemory();
    ++windowIndex_;
    recordsUsed_ = 0;
    MapFileIntoMemoryWrite();
    newWindow = true;
  }
  if (!viewBase_) return false;
  *record = viewBase_ + size_t(recordsUsed_) * recordSize_;
  ++recordsUsed_;
  return newWindow;
}

bool MemoryMappedArray::NextRecord(void** record) {
  *record = nullptr;
  if (mode_ == kClosed || mode_ == kAppend || mode_ == kWholeRead) return false;
  if (int64_t(windowSize_) * windowIndex_ + int64_t(recordsUsed_ + 1) * recordSize_ > mappingSize_)
    return false;
  bool newWindow = false;
  if (uint64_t(recordsUsed_ + 1) * recordSize_ > windowSize_) {
    // Mapping again reads the file's length anew: the next window ends where the file now ends,
    // whether it has shrunk or grown since the last mapping.
    UnmapFileFromMemory();
    ++windowIndex_;
    recordsUsed_ = 0;
    MapInPresentMode();
    newWindow = true;
  }
  if (!viewBase_) return newWindow;
  if (size_t(recordsUsed_ + 1) * recordSize_ > viewLength_) return newWindow;
  *record = viewBase_ + size_t(recordsUsed_) * recordSize_;
  ++recordsUsed_;
  return newWindow;
}

uint64_t MemoryMappedArray::GetRecordCount() const {
  if (mode_ == kClosed) return 0;
  if (mode_ == kAppend) return uint64_t(windowSize_ / recordSize_) * windowIndex_ + recordsUsed_;
  return static_cast<uint64_t>(mappingSize_) / recordSize_;
}

void MemoryMappedArray::Reopen(uint32_t mode, void** base) {
  UnmapFileFromMemory();
  if (mode != kAppend) {
    appendWindow_ = os::SharedLargePages();
    firstWindow_.reset();
  }
  mode_ = mode;
  recordsUsed_ = 0;
  windowIndex_ = 0;
  mappingSize_ = 0;
  if (mode_ != kClosed) MapInPresentMode();
  if (base) *base = viewBase_;
}

void MemoryMappedArray::Close() {
  UnmapFileFromMemory();
  appendWindow_ = os::SharedLargePages();
  firstWindow_.reset();
  mode_ = kClosed;
  recordsUsed_ = 0;
  windowIndex_ = 0;
  mappingSize_ = 0;
}

void MemoryMappedArray::ReleaseWholeViewRecords(uint64_t first, uint64_t end) const {
  if (mode_ != kWholeRead || viewBase_ == nullptr) return;
  const uint64_t held = viewLength_ / recordSize_;
  end = std::min(end, held);
  if (first >= end) return;
  os::ReleaseViewPages(viewBase_ + first * recordSize_, static_cast<size_t>((end - first) * recordSize_));
}

void* MemoryMappedArray::GetWholeFileBase() const {
  return mode_ == kWholeRead ? viewBase_ : nullptr;
}

int64_t MemoryMappedArray::GetWholeFileSize() const {
  return mode_ == kWholeRead ? mappingSize_ : 0;
}
