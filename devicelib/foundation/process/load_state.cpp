#include "foundation/process/load_state.h"

#include "foundation/process/first_use_objects.h"

// One translation unit makes the load-time values in a fixed order, so they are freed in the
// reverse order at unload, after every first-use object (those register later, when made).
const std::string SharedEmptyString;
std::string LogFilePath;

namespace {
struct EmptyWideStringHolder {
  const std::u16string text;
  FirstUseObjectMark mark{FirstUseObject::EmptyWideString};
};
}  // namespace

const std::u16string& GetEmptyWideString() {
  static const EmptyWideStringHolder holder;
  return holder.text;
}
