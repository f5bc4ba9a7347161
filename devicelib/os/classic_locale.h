#pragma once
// The "C" locale, made on first use, for the few C library calls whose output depends on a locale
// (printf-style number conversions, time formatting). Using it keeps number and date texts fixed
// whatever locale the host program runs in.
#include <locale.h>

namespace os {

locale_t ClassicCLocale();

// Makes the calling thread use the "C" locale for its lifetime.
class ScopedClassicLocale {
 public:
  ScopedClassicLocale() : previous_(uselocale(ClassicCLocale())) {}
  ~ScopedClassicLocale() { uselocale(previous_); }
  ScopedClassicLocale(const ScopedClassicLocale&) = delete;
  ScopedClassicLocale& operator=(const ScopedClassicLocale&) = delete;

 private:
  locale_t previous_;
};

}  // namespace os
