#pragma once
// How the post-processing writes its text outputs: CR LF line ends, numbers as a classic-locale
// output stream writes a float, the run line that starts every block, and files opened for
// each block or written whole in pieces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/fs/library_files.h"

namespace drk_post {

inline constexpr std::string_view kLineEnd = "\r\n";

// Six significant digits, exponent only when needed: "13000", "0.02", "1e+06".
std::string FloatText(float value);

// "Run " + number + " of file " + the DRK file's path in UTF-8, and a line end.
std::string RunLine(uint16_t number, const std::u16string& drkPath);

// Opens the file for appending (creating it when missing), writes text and closes it. A file
// that cannot be opened (a link, a folder) receives nothing; a failed write is logged and cut
// off again, so the file keeps what it held.
void AppendToFile(const std::u16string& path, std::string_view text);

// An output written in pieces of at most kBlockSize bytes (a large output is never held whole in
// memory) to a new file beside path, which takes path's place when it is closed whole: a failed
// write leaves what path held, and the failure is logged. Nothing is written before the first
// piece. Going out of scope closes it, unless an exception is on its way.
class BlockFileWriter {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 16;
  explicit BlockFileWriter(const std::u16string& path) : file_(path) {}
  ~BlockFileWriter();
  BlockFileWriter(const BlockFileWriter&) = delete;
  BlockFileWriter& operator=(const BlockFileWriter&) = delete;

  const std::u16string& Path() const { return file_.Path(); }
  bool Started() const { return file_.Started(); }
  void Write(std::string_view text);
  // Writes what is buffered and puts the file in place; false when path keeps what it held.
  bool Close();

 private:
  void Flush();
  OutputFile file_;
  std::string buffer_;
  bool closed_ = false;
  bool ok_ = true;
};

}  // namespace drk_post
