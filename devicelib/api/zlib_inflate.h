#pragma once
// Inflation of compressed logger files: one zlib stream from the first byte to the end.
#include <string>

struct ILz77 {
  // Answers 0 on success (also for a stream damaged part-way: what came before the damage is
  // kept), a zlib error code otherwise; -1 for a file that cannot be opened, read or written.
  // The destination must not exist yet: a file that is already there is never replaced.
  static int DecodeFile(const std::u16string& source, const std::u16string& destination);
};

// The same on UTF-8 paths.
int InflateZlibFile(const std::string& sourcePath, const std::string& destinationPath);
