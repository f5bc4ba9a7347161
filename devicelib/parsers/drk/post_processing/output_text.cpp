#include "parsers/drk/post_processing/output_text.h"

#include <cstdio>
#include <exception>

#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "os/classic_locale.h"
#include "os/file_descriptors.h"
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

void AppendToFile(const std::u16string& path, std::string_view text) {
  std::string native;
  os::UniqueFd file;
  if (!os::NativePath(path, &native) || os::OpenForAppending(native, true, &file) != 0) return;
  const int64_t before = os::DescriptorFileLength(file.Get());
  if (const int error = os::WriteAll(file.Get(), text.data(), text.size()); error != 0) {
    // A block cut off half way would read as a whole one.
    if (before >= 0) os::TruncateDescriptor(file.Get(), before);
    DEVICELIB_LOG(kLogModuleParsers, kLogError, "drk_post::AppendToFile", u"Can't append to %s (error %d)",
                  path.c_str(), error);
  }
}

BlockFileWriter::~BlockFileWriter() {
  if (std::uncaught_exceptions() > 0)
    file_.Discard();
  else
    Close();
}

void BlockFileWriter::Write(std::string_view text) {
  if (closed_) return;
  buffer_.append(text);
  if (buffer_.size() >= kBlockSize) Flush();
  // An empty piece still makes the output.
  if (!file_.Started()) file_.Write({});
}

void BlockFileWriter::Flush() {
  if (!buffer_.empty()) file_.Write(buffer_);
  buffer_.clear();
}

bool BlockFileWriter::Close() {
  if (closed_) return ok_;
  closed_ = true;
  Flush();
  ok_ = file_.Commit();
  return ok_;
}

}  // namespace drk_post
