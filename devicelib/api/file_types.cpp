/*
 * Finds a path's file type by comparing its ending with a table of file kinds, and asks the same
 * table whether a type may be opened. The first matching kind decides.
 */
#include "api/file_types.h"

#include <algorithm>

#include "foundation/text/text_utils.h"
#include "parsers/registry/file_kinds.h"

namespace {

// Whether the lower-cased path ends with '.' and the kind's extension.
bool EndsWithExtension(const std::u16string& path, std::string_view extension) {
  if (path.size() <= extension.size()) return false;
  // For "run.xrk" and "xrk" this is 7 - 3 - 1 = 3. The size test above keeps the subtraction from
  // wrapping.
  const size_t dot = path.size() - extension.size() - 1;
  return path[dot] == u'.' && std::equal(extension.begin(), extension.end(), path.begin() + dot + 1,
                                         [](char a, char16_t b) { return static_cast<char16_t>(a) == b; });
}

}  // namespace

// Only the path is lower-cased, so the table's extensions must be lower case.
int GetFileTypeFromExtension(std::u16string path) {
  WStrToLower(path);
  for (const FileKind& kind : kFileKinds) {
    if (EndsWithExtension(path, kind.extension)) return kind.type;
  }
  return kFileTypeUnknown;
}

bool IsOpenableFileType(int type) {
  return std::any_of(std::begin(kFileKinds), std::end(kFileKinds),
                     [type](const FileKind& kind) { return kind.type == type && kind.opens; });
}
