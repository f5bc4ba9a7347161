#pragma once
// Logger-file types as the library numbers them; the factory finds one by extension.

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
