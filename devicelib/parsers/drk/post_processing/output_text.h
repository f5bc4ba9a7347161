#pragma once
// How the post-processing writes its text outputs: CR LF line ends, numbers as a classic-locale
// output stream writes a float, the run line that starts every block, and files opened for
// each block or written in pieces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/file_descriptors.h"

namespace drk_post {

inline constexpr std::string_view kLineEnd = "\r\n";

// Six significant digits, exponent only when needed: "13000", "0.02", "1e+06".
std::string FloatText(float value);

// "Run " + number + " of file " + the DRK file's path in UTF-8, and a line end.
std::string RunLine(uint16_t number, const std::u16string& drkPath);

// Opens the file for appending (creating it only when create is set), writes text and closes
// it. A file that cannot be opened receives nothing; write errors are ignored.
void AppendToFile(const std::u16string& path, std::string_view text, bool create);

// A file created anew (or emptied) and written in pieces of at most kBlockSize bytes, so that
// a large output is never held whole in memory. Writes after a failure are dropped.
class BlockFileWriter {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 16;
  explicit BlockFileWriter(const std::u16string& path);
  ~BlockFileWriter();
  BlockFileWriter(const BlockFileWriter&) = delete;
  BlockFileWriter& operator=(const BlockFileWriter&) = delete;

  bool IsOpen() const { return static_cast<bool>(file_); }
  void Write(std::string_view text);
  // Writes what is buffered and closes the file.
  void Close();

 private:
  void Flush();
  os::UniqueFd file_;
  std::string buffer_;
};

}  // namespace drk_post
