// The one-time take-over of the units of an old "func_settings.ini" settings store.
#include <map>
#include <memory>
#include <vector>

#include "foundation/fs/file_system.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "foundation/text/number_text.h"
#include "foundation/xml/gestore_ini.h"
#include "units/unit_catalogue.h"
#include "units/unit_profile.h"

// Moves units and decimals from the old ini store into the profile and then renames the ini file,
// so the next call returns at the first check. The sections are gathered into maps first, so that
// one SetUnit per code stores the unit together with its final decimals.
void CUnitProfile::ImportLegacyUnitsIniFile() {
  if (!IFileSystem::IsFile(legacyPath_)) return;
  std::unique_ptr<CGestoreIni> store(CreateGestoreIni());
  if (!store) {
    DEVICELIB_LOG(kLogModuleUnits, kLogError, "CUnitProfile::ImportLegacyUnitsIniFile",
                  u"Can't alloc memory");
    // The old file keeps its name here, so a later call can try again.
    return;
  }
  store->Open(legacyPath_);

  std::map<uint32_t, std::u16string> units;
  std::map<uint32_t, int32_t> decimals;
  std::vector<std::u16string> names;
  store->GetNames(u"Fus", names);
  for (const std::u16string& name : names) {
    const uint32_t code = WStrToUInt(name);
    std::u16string unit;
    store->SelectSection(u"Fus", name);
    store->GetString(u"UDM", unit);
    units[code] = unit;
    decimals[code] = CatalogueUnitDecimals(code, unit);
  }
  // "Fnd" names are the code, a separator and a word that is not needed.
  store->GetNames(u"Fnd", names);
  for (const std::u16string& name : names) {
    const uint32_t code = WStrToUInt(name);
    int32_t count = 0;
    store->SelectSection(u"Fnd", name);
    store->GetInt(u"NDEC", count);
    // A count for a code that had no unit above is dropped, since there is no entry to attach it
    // to.
    if (const auto it = decimals.find(code); it != decimals.end()) it->second = count;
  }
  for (const auto& [code, unit] : units) SetUnit(code, "", WStrToUtf8(unit), decimals[code]);
  // The store is destroyed before its file is renamed.
  store.reset();
  IFileSystem::RenameFile(legacyPath_, legacyPath_ + u"_imported");
}
