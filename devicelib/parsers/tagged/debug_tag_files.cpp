// Payloads of requested tags, copied into files beside the opened file.
#include <string_view>

#include "foundation/fs/library_files.h"
#include "foundation/text/encoding.h"
#include "parsers/tagged/tagged_parser.h"

void CParserVantor_2Gv4::SetDebugTags(const std::map<std::string, std::string>& requests) {
  debugTags_.clear();
  for (const auto& [name, suffix] : requests) debugTags_[name] = DebugTagRequest{suffix, {}};
}

void CParserVantor_2Gv4::CollectDebugTag(const SAtomTag& tag) {
  const auto found = debugTags_.find(tag.name);
  if (found == debugTags_.end()) return;
  std::vector<uint8_t>& bytes = found->second.bytes;
  bytes.insert(bytes.end(), tag.payload, tag.payload + tag.payloadLength);
}

void CParserVantor_2Gv4::SalvaTagDiDebugSePresenti() {
  for (const auto& [name, request] : debugTags_) {
    if (request.bytes.empty()) continue;
    const std::u16string path = originalPath_ + Utf8ToWStr(request.suffix);
    // Written whole beside the file and then put in place: a cut copy never passes for the
    // tag's payloads, and a failure is logged there.
    WriteFileWhole(
        path, std::string_view(reinterpret_cast<const char*>(request.bytes.data()), request.bytes.size()));
  }
}
