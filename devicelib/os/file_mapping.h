#pragma once
// File mapping over POSIX descriptors and mmap: the operations the record file needs, each
// answering false (or null) with the system error code on failure.
#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// Views start at multiples of this many bytes (times the record size), as Windows requires.
uint32_t AllocationGranularity();

// Opens an existing file for reading, or opens or creates one for reading and writing.
int OpenFileForMapping(const std::string& utf8Path, bool write, int* error);
bool GetFileLength(int fd, int64_t* length, int* error);
// Grows the file to at least length bytes with its blocks reserved, so that writing through a
// view can never fault for want of space; a longer file is left as it is.
bool ReserveFileLength(int fd, int64_t length, int* error);
void* MapFileView(int fd, bool write, int64_t offset, size_t length, int* error);
bool UnmapFileView(void* base, size_t length, int* error);
bool SetFileLength(int fd, int64_t length, int* error);
// Writes all size bytes at offset.
bool WriteFileAt(int fd, const void* data, size_t size, int64_t offset, int* error);
bool FlushFile(int fd, int* error);
bool CloseFile(int fd, int* error);

}  // namespace os
