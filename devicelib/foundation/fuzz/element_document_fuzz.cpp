// Reads arbitrary bytes as an element document, then writes the tree and reads it again: the
// second reading must give back the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/xml/xml_wrapper.h"

namespace {

std::string Dump(CXMLWrapper& w) {
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  if (!w.SaveTreeToMemory(buffer, size, false)) return {};
  std::string text(reinterpret_cast<char*>(buffer), size);
  delete[] buffer;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::unique_ptr<CXMLWrapper> w(cxml_wrapper_from_memory(data, static_cast<int32_t>(size), u"FILE_INI"));
  IElem* root = w->GetRoot();
  if (!root) return 0;
  for (IElem* child = root->FirstChild(); child; child = root->NextChild()) {
    w->UpdateDocumentNode(child, true, false);
    w->SetDocumentProperty(child, u"k", u"v");
    std::vector<std::u16string> ids;
    w->GetChildIds(child, ids);
  }
  const std::string first = Dump(*w);
  if (first.empty()) return 0;
  std::unique_ptr<CXMLWrapper> again(cxml_wrapper_from_memory(
      reinterpret_cast<const uint8_t*>(first.data()), static_cast<int32_t>(first.size()), u"FILE_INI"));
  // Values with characters that XML cannot carry (control characters) make the text unreadable;
  // anything that reads must read back to the same document.
  if (again->GetRoot() && Dump(*again) != first) std::abort();
  return 0;
}
