#pragma once
// An upload body that is a file as it lies on disk, between a text before it and one after it
// (a multipart form's framing of its file part). The file is read as the body is sent, so a
// file of any size goes out without being held in memory or carried through the page.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/held_bodies.h"
#include "common/result.h"

namespace pacewise {

class FileBody final : public HeldBody {
 public:
  // The file's length now is the body's: a file that is shorter when it is sent ends the
  // body early (and so fails the transfer), one that has grown is sent as long as it was.
  static Result<std::shared_ptr<FileBody>> make(std::filesystem::path file, std::string head,
                                                std::string tail);

  std::uint64_t size() const override { return head_.size() + file_size_ + tail_.size(); }
  const char* content_type() const override { return "application/octet-stream"; }
  std::unique_ptr<BodyReader> open() const override;
  std::uint64_t file_size() const { return file_size_; }

 private:
  FileBody(std::filesystem::path file, std::uint64_t file_size, std::string head, std::string tail)
      : file_(std::move(file)), file_size_(file_size), head_(std::move(head)), tail_(std::move(tail)) {}

  std::filesystem::path file_;
  std::uint64_t file_size_;
  std::string head_;
  std::string tail_;
};

}  // namespace pacewise
