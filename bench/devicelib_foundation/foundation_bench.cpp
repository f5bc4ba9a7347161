// Text decoding against the C library's iconv on the same bytes into the same kind of output,
// and the mapped record file against plain write and read calls of the same records, each in
// alternating pairs in one run (README.md says what the baselines are and why).
//   devicelib_foundation_bench [pairs, at least 5]
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/mapped/memory_mapped_array.h"
#include "foundation/text/encoding.h"
#include "support/alternating_pairs.h"

namespace {

// Mixed text: ASCII channel names with accented letters and a few three-byte characters.
std::string SampleUtf8() {
  std::string s;
  while (s.size() < (1 << 16)) s += "RPM Motor caf\xC3\xA9 temp \xE2\x82\xAC speed ";
  return s;
}

std::string SampleCp1252() {
  std::string s;
  while (s.size() < (1 << 16)) s += "Giri motore \xE8 \x80 temp\xE9rature ";
  return s;
}

std::u16string IconvToUtf16(iconv_t cd, const std::string& in) {
  std::u16string out(in.size(), u'\0');
  char* pin = const_cast<char*>(in.data());
  char* pout = reinterpret_cast<char*>(out.data());
  size_t nin = in.size(), nout = out.size() * 2;
  iconv(cd, &pin, &nin, &pout, &nout);
  out.resize(out.size() - nout / 2);
  return out;
}

std::string TempPath(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
}

constexpr uint32_t kRecord = 12;

// Appends then reads back `count` 12-byte records through the moving mapped window.
uint64_t MappedAppendAndRead(uint64_t count) {
  const std::string path = TempPath("mapped-bench");
  const std::u16string wide(path.begin(), path.end());
  {
    MemoryMappedArray a(wide, kRecord, MemoryMappedArray::kAppend, true);
    for (uint64_t i = 0; i < count; ++i) {
      void* slot = nullptr;
      a.AppendRecord(&slot);
      std::memcpy(slot, &i, 8);
    }
    a.Reopen(MemoryMappedArray::kWindowedRead, nullptr);
    uint64_t sum = 0;
    for (void* slot = nullptr;;) {
      a.NextRecord(&slot);
      if (!slot) break;
      uint64_t t;
      std::memcpy(&t, slot, 8);
      sum += t;
    }
    return sum;
  }
}

// The same records written with one write per window's worth and read back with read.
uint64_t PlainWriteAndRead(uint64_t count) {
  const std::string path = TempPath("plain-bench");
  std::vector<char> buffer(65536 * kRecord);  // a window's worth, new for each run as the window is
  {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    size_t used = 0;
    for (uint64_t i = 0; i < count; ++i) {
      std::memcpy(buffer.data() + used, &i, 8);
      used += kRecord;
      if (used == buffer.size()) {
        if (::write(fd, buffer.data(), used) != static_cast<ssize_t>(used)) std::abort();
        used = 0;
      }
    }
    if (used && ::write(fd, buffer.data(), used) != static_cast<ssize_t>(used)) std::abort();
    ::lseek(fd, 0, SEEK_SET);
    uint64_t sum = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
      for (size_t k = 0; k + kRecord <= static_cast<size_t>(n); k += kRecord) {
        uint64_t t;
        std::memcpy(&t, buffer.data() + k, 8);
        sum += t;
      }
    ::close(fd);
    ::unlink(path.c_str());
    return sum;
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace bench = pacewise::bench;
  const int pairs = std::max(argc > 1 ? std::atoi(argv[1]) : 7, 5);
  std::size_t kept = 0;  // so that no output goes unused
  const std::string utf8 = SampleUtf8(), cp1252 = SampleCp1252();
  iconv_t from_utf8 = iconv_open("UTF-16LE", "UTF-8");
  iconv_t from_cp1252 = iconv_open("UTF-16LE", "CP1252");
  bench::alternate_pairs("64 KiB of UTF-8 to UTF-16",
                         {"Utf8ToWStr", [&] { kept += Utf8ToWStr(utf8).size(); }},
                         {"iconv", [&] { kept += IconvToUtf16(from_utf8, utf8).size(); }}, pairs, 200);
  bench::alternate_pairs("64 KiB of CP1252 to UTF-16",
                         {"StrCp1252ToWStr", [&] { kept += StrCp1252ToWStr(cp1252).size(); }},
                         {"iconv", [&] { kept += IconvToUtf16(from_cp1252, cp1252).size(); }}, pairs, 200);
  iconv_close(from_utf8);
  iconv_close(from_cp1252);
  for (const uint64_t count : {uint64_t{1000}, uint64_t{200000}})
    bench::alternate_pairs(std::to_string(count) + " records of 12 bytes written and read back",
                           {"mapped record file", [&] { kept += MappedAppendAndRead(count); }},
                           {"write and read calls", [&] { kept += PlainWriteAndRead(count); }}, pairs,
                           count < 200000 ? 200 : 5);
  return kept == 0;
}
