#pragma once
// Logger-file types by extension.
#include <string>

enum ParserFileType : int {
  kFileTypeCsv = 1,
  kFileTypeTagged = 2,      // ".xrk", ".hrk"
  kFileTypeCompressed = 3,  // ".xrz", ".hrz": one zlib stream holding a tagged file
  kFileTypeAct = 5,
  kFileTypeRf1 = 7,
  kFileTypeTqm = 8,
  kFileTypeDrk = 9,
  kFileTypeRrk = 10,
  kFileTypeGpk = 11,
  kFileTypeMov = 12,
  kFileTypeIbt = 13,
  kFileTypeAcc = 14,
  kFileTypeRf2 = 15,
  kFileTypeCsf = 16,
  kFileTypeAcp = 17,
  kFileTypeMp4 = 18,
  kFileTypeVantor = 20,
  kFileTypeUnknown = 21,
};

// The type of the path's extension, in any letter case.
int GetFileTypeFromExtension(std::u16string path);

// The types that open_file opens.
inline bool IsOpenableFileType(int type) {
  return type == kFileTypeTagged || type == kFileTypeCompressed || type == kFileTypeDrk;
}
