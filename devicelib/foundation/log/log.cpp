#include "foundation/log/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "foundation/process/first_use_objects.h"
#include "foundation/process/load_state.h"
#include "foundation/text/encoding.h"

namespace {

struct LogLevelTableHolder {
  LogLevelTableRecord record;
  FirstUseObjectMark mark{FirstUseObject::LogLevelTable};
};

}  // namespace

LogLevelTableRecord& LogLevelTable() {
  static LogLevelTableHolder holder;
  // A destination would be configured here from the log file path; none is ever set.
  return holder.record;
}

bool LogIsEnabled(uint32_t module, int32_t level) {
  const uint32_t column = static_cast<uint32_t>(level) % kLogLevelCount;
  return LogLevelTable().levelFlags[module % kLogModuleCount][column] != 0;
}

void LogMessage(uint32_t module, int32_t level, const void* /*reserved*/, int /*line*/,
                const char* /*function*/, const char16_t* /*format*/, ...) {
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
  if (module < kLogModuleCount && !table.moduleNames[module]) table.moduleNames[module] = name;
}

std::u16string LastErrorText() {
  const int code = errno;
  char buffer[256];
  const char* text = strerror_r(code, buffer, sizeof buffer);
  if (!text || !*text) return {};
  return Utf8ToWStr(std::string(text) + "\r\n");
}
