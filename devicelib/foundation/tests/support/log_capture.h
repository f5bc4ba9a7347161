#pragma once
// The library's log messages while one of these lives, through the log facade's test seam: for
// tests that a failure is reported, and with what.
#include <mutex>
#include <string>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/text/encoding.h"

class LogCapture {
 public:
  LogCapture() {
    std::lock_guard<std::mutex> lock(Mutex());
    Lines().clear();
    SetLogSinkForTesting(&Sink);
  }
  ~LogCapture() { SetLogSinkForTesting(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // "function: text" of every message so far, in UTF-8.
  std::vector<std::string> Messages() const {
    std::lock_guard<std::mutex> lock(Mutex());
    return Lines();
  }
  // Whether one message holds every one of the parts.
  bool Has(std::initializer_list<std::string> parts) const {
    for (const std::string& line : Messages()) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      if (all) return true;
    }
    return false;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Sink(uint32_t, int32_t, const char* function, const std::u16string& text) {
    std::lock_guard<std::mutex> lock(Mutex());
    Lines().push_back(std::string(function) + ": " + WStrToUtf8(text));
  }
};
