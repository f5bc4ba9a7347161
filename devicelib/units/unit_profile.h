#pragma once
// The user's unit profile "units.xml" in the folder tree's user profiles folder: per quantity
// and measured object (and optionally per channel) the unit and decimals to show, plus one
// auto-calibration value per channel. Lookups fall back from the channel's entry to the
// object's "Default" to the quantity's "Default", then to the catalogue defaults. Every set
// that says so writes the file at once; the profile is written back when it is destroyed.
#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <vector>

#include "os/mutex.h"
#include "units/xml_owners.h"

struct SUserUnitEntry {
  uint32_t code = 0;
  std::u16string displayName;
  std::u16string channelName;  // empty for the "Default" entry
  std::u16string unit;
  std::vector<std::u16string> units;
  int32_t decimals = 0;
  std::vector<int32_t> allowedDecimals;
};

// The codes whose "Default" entries a loaded profile is sure to hold, in the order they are added.
const std::vector<uint32_t>& DefaultProfileCodes();

class CUnitProfile {
 public:
  // The process-wide profile, made on first use: unit tables, Load, legacy import.
  static CUnitProfile& Instance();

  CUnitProfile();
  virtual ~CUnitProfile();  // saves
  CUnitProfile(const CUnitProfile&) = delete;
  CUnitProfile& operator=(const CUnitProfile&) = delete;

  void Load();
  void Save();
  void Reload();

  // Channel names and units are UTF-8; an empty channel name stands for "Default". The finds
  // answer true only when the entry of that very channel exists.
  bool FindUnit(uint32_t code, const std::string& channelName, std::string& unit, int32_t& decimals);
  bool FindDefaultUnit(uint32_t code, std::string& unit, int32_t& decimals);
  bool FindQuantityUnit(uint32_t code, std::string& unit, int32_t& decimals);
  bool FindUnitText(uint32_t code, const std::string& channelName, std::string& unit);
  bool FindDefaultUnitText(uint32_t code, std::string& unit);
  bool FindQuantityUnitText(uint32_t code, std::string& unit);

  // Create or update the entry and write the file.
  void SetUnit(uint32_t code, const std::string& channelName, const std::string& unit, int32_t decimals);
  void SetDefaultUnit(uint32_t code, const std::string& unit, int32_t decimals);
  void SetQuantityUnit(uint32_t code, const std::string& unit, int32_t decimals);
  // Create or update the entry's unit in memory only.
  void SetUnitText(uint32_t code, const std::string& channelName, const std::string& unit);
  void SetDefaultUnitText(uint32_t code, const std::string& unit);
  void SetQuantityUnitText(uint32_t code, const std::string& unit);

  void ListCodes(std::vector<uint32_t>& codes);
  void ListEntries(std::vector<SUserUnitEntry>& entries);

  // One calibration value per quantity, object and channel name, kept in memory until a save.
  bool GetAutoCalibration(uint32_t code, const std::string& channelName, std::string& unit, double& value);
  void SetAutoCalibration(uint32_t code, const std::string& channelName, const std::string& unit,
                          double value);

  // Takes over the units of an old "func_settings.ini" once, renaming it "_imported".
  void ImportLegacyUnitsIniFile();

  // Writes the units manager's view of every configured code back as "Default" entries.
  void WriteBackUserUnits();

  const std::u16string& ProfilePath() const { return profilePath_; }
  const std::u16string& LegacyPath() const { return legacyPath_; }

 private:
  xmlNode* FirstMatch(const std::string& query);
  std::vector<std::string> AttributeTexts(const std::string& query);
  std::vector<std::string> ListPhysicalQuantities();
  std::vector<std::string> ListMeasuredObjects(const std::string& quantityText);
  std::vector<std::string> ListChannelNames(const std::string& quantityText, const std::string& objectText);
  // Finds or makes the channel element of the code and name (under the mutex).
  xmlNode* EnsureChannelElement(uint32_t code, const std::string& channelName, const std::string& unit);
  template <typename Visit>
  void ForEachListedPair(Visit&& visit);
  void SaveUnlocked();
  void MoveUnreadableFileAside();

  XmlDocPtr document_;
  XmlXPathContextPtr xpath_;
  os::Mutex mutex_;
  std::u16string profilePath_;
  std::u16string legacyPath_;
  // False while an unreadable file that could not be moved aside sits at the profile path:
  // the profile then works in memory and never writes over it.
  bool writable_ = true;
};
