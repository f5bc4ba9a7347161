/*
 * Gates diagnostics by a flag table made on first use, with flags starting at zero. LogMessage
 * tries the test sink first, then the file path, then the table, so with neither sink nor path it
 * returns before touching the table.
 */
#include "foundation/log/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "foundation/process/first_use_objects.h"
#include "foundation/process/load_state.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"

#ifdef DEVICELIB_TEST_SEAMS
#include <atomic>
#endif

namespace {

struct LogLevelTableHolder {
  LogLevelTableRecord record;
  FirstUseObjectMark mark{FirstUseObject::LogLevelTable};
};

#ifdef DEVICELIB_TEST_SEAMS
std::atomic<LogSinkForTesting> testSink{nullptr};
#endif

}  // namespace

#ifdef DEVICELIB_TEST_SEAMS
void SetLogSinkForTesting(LogSinkForTesting sink) {
  testSink.store(sink);
}
#endif

LogLevelTableRecord& LogLevelTable() {
  static LogLevelTableHolder holder;
  // A destination would be configured here from the log file path; none is ever set.
  return holder.record;
}

bool LogIsEnabled(uint32_t module, int32_t level) {
#ifdef DEVICELIB_TEST_SEAMS
  if (testSink.load()) return true;
#endif
  // The unsigned cast keeps a negative level inside the row: -1 becomes 4294967295, and mod 8
  // gives column 7.
  const uint32_t column = static_cast<uint32_t>(level) % kLogLevelCount;
  return LogLevelTable().levelFlags[module % kLogModuleCount][column] != 0;
}

void LogMessage(uint32_t module, int32_t level, const void* /*reserved*/, int /*line*/,
                [[maybe_unused]] const char* function, [[maybe_unused]] const char16_t* format, ...) {
#ifdef DEVICELIB_TEST_SEAMS
  // Loaded once into a local, so a sink cleared by another thread meanwhile cannot make the call
  // below go through null.
  if (const LogSinkForTesting sink = testSink.load()) {
    std::u16string text;
    va_list args;
    va_start(args, format);
    WStrFormatV(text, format, args);
    va_end(args);
    sink(module, level, function ? function : "", text);
    return;
  }
#endif
  if (LogFilePath.empty()) return;
  LogLevelTableRecord& table = LogLevelTable();
  if (!table.logger || !LogIsEnabled(module, level)) return;
  // No destination exists in this library, so nothing is ever formatted.
}

void LogSetFilePath(const std::string& path) {
  LogFilePath = path;
}

const std::string& LogGetFilePath() {
  return LogFilePath;
}

void LogSetModuleName(LogLevelTableRecord& table, const char* name, uint32_t module) {
  // Keeps the pointer, not a copy, so name must outlive its use in the table; modules from 100 up
  // are dropped, not wrapped as in LogIsEnabled.
  if (module < kLogModuleCount && !table.moduleNames[module]) table.moduleNames[module] = name;
}

std::u16string LastErrorText() {
  // Taken first, before a later call can change errno.
  const int code = errno;
  char buffer[256];
  const char* text = strerror_r(code, buffer, sizeof buffer);
  if (!text || !*text) return {};
  return Utf8ToWStr(std::string(text) + "\r\n");
}
