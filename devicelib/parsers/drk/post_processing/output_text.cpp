#include "parsers/drk/post_processing/output_text.h"

#include <cstdio>

#include "foundation/text/encoding.h"
#include "os/classic_locale.h"
#include "os/native_paths.h"

namespace drk_post {

// What a default output stream writes ("%.6g"), without building a stream for every number:
// the export writes one per field.
std::string FloatText(float value) {
  const os::ScopedClassicLocale classic;
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
  return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string RunLine(uint16_t number, const std::u16string& drkPath) {
  std::string line = "Run " + std::to_string(number) + " of file " + WStrToUtf8(drkPath);
  line += kLineEnd;
  return line;
}

void AppendToFile(const std::u16string& path, std::string_view text, bool create) {
  std::string native;
  os::UniqueFd file;
  if (!os::NativePath(path, &native) || os::OpenForAppending(native, create, &file) != 0) return;
  os::WriteAll(file.Get(), text.data(), text.size());
}

BlockFileWriter::BlockFileWriter(const std::u16string& path) {
  std::string native;
  if (!os::NativePath(path, &native) || os::CreateOrEmptyFile(native, &file_) != 0) file_ = os::UniqueFd();
}

BlockFileWriter::~BlockFileWriter() {
  Close();
}

void BlockFileWriter::Write(std::string_view text) {
  if (!file_) return;
  buffer_.append(text);
  if (buffer_.size() >= kBlockSize) Flush();
}

void BlockFileWriter::Flush() {
  if (file_ && !buffer_.empty() && os::WriteAll(file_.Get(), buffer_.data(), buffer_.size()) != 0)
    file_ = os::UniqueFd();
  buffer_.clear();
}

void BlockFileWriter::Close() {
  Flush();
  file_ = os::UniqueFd();
}

}  // namespace drk_post
