#include "os/classic_locale.h"

namespace os {
namespace {

struct CLocaleHolder {
  locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ~CLocaleHolder() {
    if (loc) freelocale(loc);
  }
};

}  // namespace

locale_t ClassicCLocale() {
  static CLocaleHolder holder;
  // newlocale of "C" cannot fail short of memory exhaustion; the global locale is the fallback.
  return holder.loc ? holder.loc : LC_GLOBAL_LOCALE;
}

}  // namespace os
