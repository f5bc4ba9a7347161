#include "api/file_types.h"

#include "foundation/text/text_utils.h"

int GetFileTypeFromExtension(std::u16string path) {
  struct Extension {
    const char16_t* text;
    int type;
  };
  // Tested in this order; the first the path ends with decides.
  static const Extension kExtensions[] = {
      {u".xrk", kFileTypeTagged},     {u".xrz", kFileTypeCompressed}, {u".hrk", kFileTypeTagged},
      {u".hrz", kFileTypeCompressed}, {u".drk", kFileTypeDrk},        {u".mov", kFileTypeMov},
      {u".ibt", kFileTypeIbt},        {u".acc", kFileTypeAcc},        {u".acp", kFileTypeAcp},
      {u".rf1", kFileTypeRf1},        {u".rf2", kFileTypeRf2},        {u".csf", kFileTypeCsf},
      {u".tqm", kFileTypeTqm},        {u".act", kFileTypeAct},        {u".mp4", kFileTypeMp4},
      {u".vantor", kFileTypeVantor},  {u".csv", kFileTypeCsv},
  };
  WStrToLower(path);
  for (const Extension& extension : kExtensions) {
    if (path.ends_with(extension.text)) return extension.type;
  }
  return kFileTypeUnknown;
}
