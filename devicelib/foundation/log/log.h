#pragma once
// The library's diagnostics facade. No destination is ever configured, so every message is
// dropped and LogIsEnabled answers false; call sites test LogIsEnabled first so that a dropped
// message costs one table lookup and builds nothing.
#include <cstdint>
#include <string>

// Module numbers used by the library's code.
constexpr uint32_t kLogModuleParsers = 0;      // parsers, parsed channels, GPS sources, converters
constexpr uint32_t kLogModuleFileSystem = 11;  // file system and path routines, mapped files
constexpr uint32_t kLogModuleXml = 12;         // XML documents
constexpr uint32_t kLogModuleUnits = 30;       // unit profile and units manager
constexpr uint32_t kLogModuleInflate = 32;     // decoding of compressed logger files

// Levels follow syslog numbering: 0-2 critical, 3 error, 4 warning, 5-6 information, 7 debug.
constexpr int32_t kLogError = 3;
constexpr int32_t kLogWarning = 4;
constexpr int32_t kLogInfo = 6;
constexpr int32_t kLogDebug = 7;

constexpr uint32_t kLogModuleCount = 100;
constexpr uint32_t kLogLevelCount = 8;

struct LogLevelTableRecord {
  uint8_t levelFlags[kLogModuleCount][kLogLevelCount] = {};  // 1 enables (module, level)
  void* logger = nullptr;                                    // the log destination; never made
  const char* moduleNames[kLogModuleCount] = {};
};

// The process-wide record, made on first use.
LogLevelTableRecord& LogLevelTable();

// The flag at (module mod 100, level mod 8).
bool LogIsEnabled(uint32_t module, int32_t level);

// format follows the wide dialect of WStrFormat (%s takes a const char16_t*). The reserved
// pointer is not used. Returns at once while no log file path is set, which is always.
void LogMessage(uint32_t module, int32_t level, const void* reserved, int line, const char* function,
                const char16_t* format, ...);

void LogSetFilePath(const std::string& path);
const std::string& LogGetFilePath();
// Names a module once; a second name for the same module is ignored.
void LogSetModuleName(LogLevelTableRecord& table, const char* name, uint32_t module);

// Test seam, in test builds only (DEVICELIB_TEST_SEAMS): while a sink is set, every module and
// level is enabled and each message reaches the sink formatted; null drops them again.
using LogSinkForTesting = void (*)(uint32_t module, int32_t level, const char* function,
                                   const std::u16string& text);
void SetLogSinkForTesting(LogSinkForTesting sink);

// The system's text for the calling thread's last error, with its closing line break; empty
// when the system has none.
std::u16string LastErrorText();

// Logs only when enabled, building the arguments only then.
#define DEVICELIB_LOG(module, level, function, ...)                              \
  do {                                                                           \
    if (LogIsEnabled((module), (level)))                                         \
      LogMessage((module), (level), nullptr, __LINE__, (function), __VA_ARGS__); \
  } while (0)
