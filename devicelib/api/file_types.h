#pragma once
// Logger-file types by extension.
#include <string>

#include "parsers/request/file_type.h"

// The type of the path's extension, in any letter case.
int GetFileTypeFromExtension(std::u16string path);

// The types that open_file opens.
inline bool IsOpenableFileType(int type) {
  return type == kFileTypeTagged || type == kFileTypeCompressed || type == kFileTypeDrk;
}
