#pragma once
// A fresh folder of one test (or one fuzzer run), removed with everything in it afterwards: the
// one temp-folder helper of the C++ tests. It lies under $TMPDIR (else /tmp) unless the test
// names the folder it must lie in. A folder that cannot be made throws: no test runs in a folder
// it does not own.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace pacewise::testing {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "pacewise-test",
                      const std::filesystem::path& parent = SystemTemp()) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
      throw std::system_error(errno, std::generic_category(), "cannot make a test folder " + pattern);
    }
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  static std::filesystem::path SystemTemp() {
    const char* base = ::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
  }

 private:
  std::filesystem::path path_;
};

// The folder of one fuzzer process, made at its start and removed with everything in it at its
// exit; answered with a trailing '/' so that file names append to it.
inline const std::string& FuzzRunFolder(const std::string& prefix) {
  static const TempFolder folder(prefix);
  static const std::string text = folder.path().string() + "/";
  return text;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::system_error(errno, std::generic_category(), "cannot write " + path.string());
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace pacewise::testing
