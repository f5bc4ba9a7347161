#pragma once
// Logger-file types by extension, as the registry's list of file kinds (parsers/registry/
// file_kinds.h) says.
#include <string>

#include "parsers/request/file_type.h"

// The type of the path's extension, in any letter case.
int GetFileTypeFromExtension(std::u16string path);

// The types that open_file opens.
bool IsOpenableFileType(int type);
