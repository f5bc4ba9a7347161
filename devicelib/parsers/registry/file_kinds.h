#pragma once
// The logger-file kinds by extension: the one list that decides a path's type, which files the
// library opens and which the desktop program imports. It needs nothing but the type numbers,
// so the program reads it as well.
#include <string_view>

#include "parsers/request/file_type.h"

struct FileKind {
  std::string_view extension;  // lower case, without the dot
  int type;
  bool opens;     // open_file opens it (a reader of the registry reads it)
  bool imported;  // the desktop program imports it
};

// In the order the extensions are tested: the first one a path ends with decides.
inline constexpr FileKind kFileKinds[] = {
    {"xrk", kFileTypeTagged, true, true},  {"xrz", kFileTypeCompressed, true, true},
    {"hrk", kFileTypeTagged, true, false}, {"hrz", kFileTypeCompressed, true, false},
    {"drk", kFileTypeDrk, true, true},     {"mov", kFileTypeMov, false, false},
    {"ibt", kFileTypeIbt, false, false},   {"acc", kFileTypeAcc, false, false},
    {"acp", kFileTypeAcp, false, false},   {"rf1", kFileTypeRf1, false, false},
    {"rf2", kFileTypeRf2, false, false},   {"csf", kFileTypeCsf, false, false},
    {"tqm", kFileTypeTqm, false, false},   {"act", kFileTypeAct, false, false},
    {"mp4", kFileTypeMp4, false, false},   {"vantor", kFileTypeVantor, false, false},
    {"csv", kFileTypeCsv, false, false},
};

// The kind of an extension given in lower case without its dot; null for one of no kind.
constexpr const FileKind* FindFileKind(std::string_view extension) {
  for (const FileKind& kind : kFileKinds) {
    if (kind.extension == extension) return &kind;
  }
  return nullptr;
}
