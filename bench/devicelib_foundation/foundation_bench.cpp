#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/mapped/memory_mapped_array.h"
#include "foundation/text/encoding.h"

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

void BM_Utf8ToWStr(benchmark::State& state) {
  const std::string text = SampleUtf8();
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToWStr(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_IconvUtf8(benchmark::State& state) {
  const std::string text = SampleUtf8();
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state) benchmark::DoNotOptimize(IconvToUtf16(cd, text));
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Cp1252ToWStr(benchmark::State& state) {
  const std::string text = SampleCp1252();
  for (auto _ : state) benchmark::DoNotOptimize(StrCp1252ToWStr(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_IconvCp1252(benchmark::State& state) {
  const std::string text = SampleCp1252();
  iconv_t cd = iconv_open("UTF-16LE", "CP1252");
  for (auto _ : state) benchmark::DoNotOptimize(IconvToUtf16(cd, text));
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

std::string TempPath(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
}

constexpr uint32_t kRecord = 12;

// Appends then reads back state.range(0) 12-byte records through the moving mapped window.
void BM_MappedAppendAndRead(benchmark::State& state) {
  const std::string path = TempPath("mapped-bench");
  const std::u16string wide(path.begin(), path.end());
  const uint64_t count = static_cast<uint64_t>(state.range(0));
  for (auto _ : state) {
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
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(count * kRecord) * 2);
}

// The same records written with one write per window's worth and read back with read.
void BM_PlainWriteAndRead(benchmark::State& state) {
  const std::string path = TempPath("plain-bench");
  const uint64_t count = static_cast<uint64_t>(state.range(0));
  std::vector<char> buffer(65536 * kRecord);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    size_t used = 0;
    for (uint64_t i = 0; i < count; ++i) {
      std::memcpy(buffer.data() + used, &i, 8);
      used += kRecord;
      if (used == buffer.size()) {
        benchmark::DoNotOptimize(::write(fd, buffer.data(), used));
        used = 0;
      }
    }
    if (used) benchmark::DoNotOptimize(::write(fd, buffer.data(), used));
    ::lseek(fd, 0, SEEK_SET);
    uint64_t sum = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
      for (size_t k = 0; k + kRecord <= static_cast<size_t>(n); k += kRecord) {
        uint64_t t;
        std::memcpy(&t, buffer.data() + k, 8);
        sum += t;
      }
    benchmark::DoNotOptimize(sum);
    ::close(fd);
    ::unlink(path.c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(count * kRecord) * 2);
}

}  // namespace

BENCHMARK(BM_Utf8ToWStr);
BENCHMARK(BM_IconvUtf8);
BENCHMARK(BM_Cp1252ToWStr);
BENCHMARK(BM_IconvCp1252);
BENCHMARK(BM_MappedAppendAndRead)->Arg(1000)->Arg(200000);
BENCHMARK(BM_PlainWriteAndRead)->Arg(1000)->Arg(200000);
