#pragma once
// Process-wide values that exist from the library's load to its unload. Each starts empty and
// none reads another, so loading the library does no work beyond making empty objects.
#include <string>

// Answered by getters that have no text of their own.
extern const std::string SharedEmptyString;

// Where log messages would go; empty for the whole life of the library.
extern std::string LogFilePath;

// The process-wide empty wide text, made on first use; callers never change it.
const std::u16string& GetEmptyWideString();
