// Payloads of requested tags, copied into files beside the opened file.
#include <string>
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

namespace {

size_t NameStart(const std::u16string& path) {
  const size_t separator = path.find_last_of(u"/\\");
  return separator == std::u16string::npos ? 0 : separator + 1;
}

}  // namespace

void CParserVantor_2Gv4::SalvaTagDiDebugSePresenti() {
  // Named after the parsed file, in the folder of the opened one: a compressed file's copies
  // take the name of the tagged file it holds, beside it, though it is inflated elsewhere.
  const std::u16string& parsed = GetFilePath();
  const std::u16string stem =
      originalPath_.substr(0, NameStart(originalPath_)) + parsed.substr(NameStart(parsed));
  for (const auto& [name, request] : debugTags_) {
    if (request.bytes.empty()) continue;
    const std::u16string path = stem + Utf8ToWStr(request.suffix);
    // Written whole beside the file and then put in place: a cut copy never passes for the
    // tag's payloads, and a failure is logged there.
    WriteFileWhole(
        path, std::string_view(reinterpret_cast<const char*>(request.bytes.data()), request.bytes.size()));
  }
}
