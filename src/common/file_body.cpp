/*
 * Sends a file framed by two texts as one continuous run of bytes. Making the body checks the file
 * and fixes its length; each opening then creates a reader with its own descriptor and position,
 * so repeated sendings start from the beginning. The reader finds its current section from that
 * single position.
 */
#include "common/file_body.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace pacewise {

namespace {

// The file's descriptor for one sending of the body; closed with it.
class FileReader final : public BodyReader {
 public:
  FileReader(const std::filesystem::path& file, std::uint64_t file_size, std::string head, std::string tail)
      : file_size_(file_size), head_(std::move(head)), tail_(std::move(tail)) {
    // Not blocking on the open: the path may have become a FIFO since the body was held.
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    // Checks the opened descriptor, not the path, so the answer concerns the very file that will
    // be read.
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileReader() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Fills the buffer across section borders. With a head of 10 bytes, a file of 100, a tail of 5
  // and room for 64, the calls give 64, 51 and then 0.
  std::size_t read(char* out, std::size_t capacity) override {
    std::size_t given = 0;
    while (given < capacity) {
      if (at_ < head_.size()) {
        given += take(head_, at_, out + given, capacity - given);
      } else if (at_ < head_.size() + file_size_) {
        const std::size_t got = from_file(out + given, capacity - given);
        // Returning here keeps the tail from following an incomplete file.
        if (got == 0) return given;  // the file ended early or failed: the body ends short
        given += got;
      } else if (at_ < head_.size() + file_size_ + tail_.size()) {
        given += take(tail_, at_ - head_.size() - file_size_, out + given, capacity - given);
      } else {
        break;
      }
    }
    return given;
  }

 private:
  std::size_t take(const std::string& text, std::uint64_t from, char* out, std::size_t room) {
    const std::size_t n = std::min<std::uint64_t>(room, text.size() - from);
    std::memcpy(out, text.data() + from, n);
    at_ += n;
    return n;
  }

  std::size_t from_file(char* out, std::size_t room) {
    if (fd_ < 0) return 0;
    // Bounds the read by the length fixed earlier, so extra bytes in a grown file never displace
    // the tail.
    const std::uint64_t left = head_.size() + file_size_ - at_;
    const std::size_t want = std::min<std::uint64_t>(room, left);
    for (;;) {
      const ssize_t got = ::read(fd_, out, want);
      if (got > 0) {
        at_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
      }
      // A signal interrupted the read before any data arrived; try again.
      if (got < 0 && errno == EINTR) continue;
      return 0;
    }
  }

  int fd_ = -1;
  std::uint64_t at_ = 0;
  std::uint64_t file_size_;
  // Copies: a reader may outlive its body (both go with the transfer, in either order).
  std::string head_;
  std::string tail_;
};

}  // namespace

Result<std::shared_ptr<FileBody>> FileBody::make(std::filesystem::path file, std::string head,
                                                 std::string tail) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return ErrorText{"not a regular file"};
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return ErrorText{ec.message()};
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<FileBody>(new FileBody(std::move(file), size, std::move(head), std::move(tail)));
}

std::unique_ptr<BodyReader> FileBody::open() const {
  return std::make_unique<FileReader>(file_, file_size_, head_, tail_);
}

}  // namespace pacewise
