#pragma once
// Puts chosen converter options in place of the process-wide ones for one test.
#include <string>
#include <utility>
#include <vector>

#include "foundation/settings/converter_options.h"

class ScopedConverterOptions {
 public:
  explicit ScopedConverterOptions(std::vector<std::string> lines) : saved_(ConverterOptions::Instance()) {
    ConverterOptions::Instance() = ConverterOptions(std::move(lines));
  }
  ~ScopedConverterOptions() { ConverterOptions::Instance() = saved_; }
  ScopedConverterOptions(const ScopedConverterOptions&) = delete;
  ScopedConverterOptions& operator=(const ScopedConverterOptions&) = delete;

 private:
  ConverterOptions saved_;
};
