#pragma once
// The channel function catalogue: for any function code its family, the units its values may
// be shown in, their decimals and conversions, the converter of its raw samples, and the names
// and keys of codes and their parts. All answers come from constant tables; a catalogue object
// holds only a view of one file's channel descriptors and two iteration cursors.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "parsers/tagged/catalogue/special_functions.h"
#include "units/unit_descriptor.h"

struct SChannelDescriptor;
class CConverter;

// code -> (short name, long name)
using FunctionNameMap = std::map<int32_t, std::pair<std::u16string, std::u16string>>;
// quantity -> (code, name) of the families taken
using QuantityTree = std::map<int32_t, std::vector<std::pair<uint32_t, std::u16string>>>;
// quantities, objects, positions, packet kinds, GPS, lap and timing packet variants, the
// numbering choice, in/out, left/right, front/rear, up/down, numbers 0 to 63
using CodePartKeys = std::array<std::vector<std::u16string>, 13>;

constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

class IFunzioni {
 public:
  virtual ~IFunzioni() = default;
  // The first descriptor of the view whose code (or, for packet channels, one of whose packet
  // fields) matches the pattern; null for none.
  virtual const SChannelDescriptor* FindDescriptor(uint32_t pattern) = 0;
  virtual std::u16string GetCompactName(uint32_t code) = 0;
  virtual std::u16string GetFunctionName(uint32_t code, bool nameEmptyParts) = 0;
  virtual uint32_t GetFamilyCode(uint32_t code) = 0;
  virtual std::u16string GetDefaultUnitOrGeneric(uint32_t code) = 0;
  virtual std::u16string GetDefaultUnit(uint32_t code) = 0;
  virtual uint32_t FindCodeByInternalName(const std::u16string& name) = 0;
  virtual const SSpecialFunction* FindSpecialByInternalName(const std::u16string& name) = 0;
  virtual const SSpecialFunction* FindSpecial(uint32_t code) = 0;
  virtual const SSpecialFunction* FirstSpecial() = 0;
  virtual const SSpecialFunction* NextSpecial() = 0;
  virtual const SSpecialFunction* FirstGpsSpecial() = 0;
  virtual const SSpecialFunction* NextGpsSpecial() = 0;
  // Each appends one descriptor per packet field and answers 51, the quantity of the end entry.
  virtual uint32_t ListGpsPacketDescriptors(std::vector<SChannelDescriptor>& list) = 0;
  virtual uint32_t ListLapPacketDescriptors(std::vector<SChannelDescriptor>& list) = 0;
  virtual uint32_t ListRollingTimeDescriptors(std::vector<SChannelDescriptor>& list) = 0;
  virtual uint32_t ListBestLapDescriptors(std::vector<SChannelDescriptor>& list) = 0;
  virtual uint32_t GetEcuGpsIndex(uint32_t code) = 0;
  virtual uint32_t GetEcuLapIndex(uint32_t code) = 0;
  virtual void ListBaseSpecials(std::vector<const SSpecialFunction*>& list) = 0;
  virtual void ListLapSpecials(std::vector<const SSpecialFunction*>& list) = 0;
  virtual void ListSystemTimeSpecials(std::vector<const SSpecialFunction*>& list) = 0;
  virtual void ListGpsSpecials(std::vector<const SSpecialFunction*>& list) = 0;
  virtual void ListDerivedSpecials(std::vector<const SSpecialFunction*>& list) = 0;
  virtual std::u16string GetValidUnit(uint32_t code, const std::u16string& unit) = 0;
  virtual int32_t ValidateDecimals(uint32_t code, const std::u16string& unit, int32_t decimals) = 0;
  virtual int32_t GetDefaultDecimals(uint32_t code, const std::u16string& unit) = 0;
  virtual int32_t GetMaxDecimals(uint32_t code, const std::u16string& unit) = 0;
  virtual int32_t GetMinDecimals(uint32_t code, const std::u16string& unit) = 0;
  virtual float GetValueOffset(uint32_t code) = 0;
  virtual void ListUnits(uint32_t code, std::vector<std::u16string>& list) = 0;
  virtual void GetUnitMap(uint32_t code, std::map<std::u16string, std::u16string>& map,
                          bool skipRedirected) = 0;
  // filter: null or empty for none.
  virtual void BuildQuantityTree(QuantityTree& tree, const std::set<uint32_t>& codes,
                                 const std::set<uint32_t>* filter) = 0;
  virtual void GetPositionDetails(uint32_t code, std::map<int32_t, std::u16string>& listB,
                                  std::map<int32_t, std::u16string>& listA, int32_t& first,
                                  int32_t& second) = 0;
  virtual void ListQuantityUnits(std::vector<std::pair<int32_t, std::u16string>>& list) = 0;
  virtual const SUnitDescriptor* GetUnitDescriptor(uint32_t code, const std::u16string& unit) = 0;
  // All zero but offset and scale when a conversion applies: target = source x scale + offset.
  virtual SUnitDescriptor GetConversion(uint32_t code, const std::u16string& source,
                                        const std::u16string& target) = 0;
  virtual bool GetSpecialInfo(uint32_t code, int32_t& id, float& factor, std::u16string& unit) = 0;
  virtual void GetGpsPacketNames(FunctionNameMap& map) = 0;
  virtual void GetGpsAccelNames(FunctionNameMap& map) = 0;
  virtual void GetGpsTimeNames(FunctionNameMap& map) = 0;
  virtual void GetGpsDateNames(FunctionNameMap& map) = 0;
  virtual void GetGpsWeekNames(FunctionNameMap& map) = 0;
  virtual void GetLapTimeNames(FunctionNameMap& map) = 0;
  virtual void GetLapNumberNames(FunctionNameMap& map) = 0;
  virtual void GetLapCounterNames(FunctionNameMap& map) = 0;
  virtual void GetRefLapTimeNames(FunctionNameMap& map) = 0;
  virtual void GetLapNames(FunctionNameMap& map) = 0;
  virtual void GetTotalOdometerNames(FunctionNameMap& map) = 0;
  virtual void GetTripOdometerNames(FunctionNameMap& map) = 0;
  virtual void GetLuminosityNames(FunctionNameMap& map) = 0;
  virtual void GetSafeIgnitionNames(FunctionNameMap& map) = 0;
  virtual std::u16string GetQuantityKey(uint32_t quantity) = 0;
  virtual std::u16string GetObjectKey(uint32_t object) = 0;
  virtual void GetQuantityNames(std::map<int32_t, std::u16string>& map) = 0;
  virtual int32_t QuantityFromKey(const std::u16string& key) = 0;
  virtual int32_t ObjectFromKey(const std::u16string& key) = 0;
  virtual int32_t PositionFromKey(const std::u16string& key) = 0;
  virtual int32_t FrontRearFromKey(const std::u16string& key) = 0;
  // A new converter owned by the caller: on the unit's record, or the family's first unit when
  // the family does not list it, or the default record for a code without a family.
  virtual CConverter* CreateConverter(const SChannelDescriptor& descriptor, uint32_t code,
                                      const std::u16string& unit, bool offsetIsZero, uint32_t decimals,
                                      uint32_t fillMode, uint32_t width) = 0;
  virtual void GetCodePartKeys(CodePartKeys& keys) = 0;
};

class CFunzioni final : public IFunzioni {
 public:
  CFunzioni() = default;
  // The view is not owned and must outlive the catalogue.
  CFunzioni(const SChannelDescriptor* descriptors, uint64_t count)
      : descriptors_(descriptors), count_(count) {}

  // The process-wide catalogue, without descriptors; callers never delete it.
  static CFunzioni& Instance();

  const SChannelDescriptor* FindDescriptor(uint32_t pattern) override;
  std::u16string GetCompactName(uint32_t code) override;
  std::u16string GetFunctionName(uint32_t code, bool nameEmptyParts) override;
  uint32_t GetFamilyCode(uint32_t code) override;
  std::u16string GetDefaultUnitOrGeneric(uint32_t code) override;
  std::u16string GetDefaultUnit(uint32_t code) override;
  uint32_t FindCodeByInternalName(const std::u16string& name) override;
  const SSpecialFunction* FindSpecialByInternalName(const std::u16string& name) override;
  const SSpecialFunction* FindSpecial(uint32_t code) override;
  const SSpecialFunction* FirstSpecial() override;
  const SSpecialFunction* NextSpecial() override;
  const SSpecialFunction* FirstGpsSpecial() override;
  const SSpecialFunction* NextGpsSpecial() override;
  uint32_t ListGpsPacketDescriptors(std::vector<SChannelDescriptor>& list) override;
  uint32_t ListLapPacketDescriptors(std::vector<SChannelDescriptor>& list) override;
  uint32_t ListRollingTimeDescriptors(std::vector<SChannelDescriptor>& list) override;
  uint32_t ListBestLapDescriptors(std::vector<SChannelDescriptor>& list) override;
  uint32_t GetEcuGpsIndex(uint32_t code) override;
  uint32_t GetEcuLapIndex(uint32_t code) override;
  void ListBaseSpecials(std::vector<const SSpecialFunction*>& list) override;
  void ListLapSpecials(std::vector<const SSpecialFunction*>& list) override;
  void ListSystemTimeSpecials(std::vector<const SSpecialFunction*>& list) override;
  void ListGpsSpecials(std::vector<const SSpecialFunction*>& list) override;
  void ListDerivedSpecials(std::vector<const SSpecialFunction*>& list) override;
  std::u16string GetValidUnit(uint32_t code, const std::u16string& unit) override;
  int32_t ValidateDecimals(uint32_t code, const std::u16string& unit, int32_t decimals) override;
  int32_t GetDefaultDecimals(uint32_t code, const std::u16string& unit) override;
  int32_t GetMaxDecimals(uint32_t code, const std::u16string& unit) override;
  int32_t GetMinDecimals(uint32_t code, const std::u16string& unit) override;
  float GetValueOffset(uint32_t code) override;
  void ListUnits(uint32_t code, std::vector<std::u16string>& list) override;
  void GetUnitMap(uint32_t code, std::map<std::u16string, std::u16string>& map, bool skipRedirected) override;
  void BuildQuantityTree(QuantityTree& tree, const std::set<uint32_t>& codes,
                         const std::set<uint32_t>* filter) override;
  void GetPositionDetails(uint32_t code, std::map<int32_t, std::u16string>& listB,
                          std::map<int32_t, std::u16string>& listA, int32_t& first, int32_t& second) override;
  void ListQuantityUnits(std::vector<std::pair<int32_t, std::u16string>>& list) override;
  const SUnitDescriptor* GetUnitDescriptor(uint32_t code, const std::u16string& unit) override;
  SUnitDescriptor GetConversion(uint32_t code, const std::u16string& source,
                                const std::u16string& target) override;
  bool GetSpecialInfo(uint32_t code, int32_t& id, float& factor, std::u16string& unit) override;
  void GetGpsPacketNames(FunctionNameMap& map) override;
  void GetGpsAccelNames(FunctionNameMap& map) override;
  void GetGpsTimeNames(FunctionNameMap& map) override;
  void GetGpsDateNames(FunctionNameMap& map) override;
  void GetGpsWeekNames(FunctionNameMap& map) override;
  void GetLapTimeNames(FunctionNameMap& map) override;
  void GetLapNumberNames(FunctionNameMap& map) override;
  void GetLapCounterNames(FunctionNameMap& map) override;
  void GetRefLapTimeNames(FunctionNameMap& map) override;
  void GetLapNames(FunctionNameMap& map) override;
  void GetTotalOdometerNames(FunctionNameMap& map) override;
  void GetTripOdometerNames(FunctionNameMap& map) override;
  void GetLuminosityNames(FunctionNameMap& map) override;
  void GetSafeIgnitionNames(FunctionNameMap& map) override;
  std::u16string GetQuantityKey(uint32_t quantity) override;
  std::u16string GetObjectKey(uint32_t object) override;
  void GetQuantityNames(std::map<int32_t, std::u16string>& map) override;
  int32_t QuantityFromKey(const std::u16string& key) override;
  int32_t ObjectFromKey(const std::u16string& key) override;
  int32_t PositionFromKey(const std::u16string& key) override;
  int32_t FrontRearFromKey(const std::u16string& key) override;
  CConverter* CreateConverter(const SChannelDescriptor& descriptor, uint32_t code, const std::u16string& unit,
                              bool offsetIsZero, uint32_t decimals, uint32_t fillMode,
                              uint32_t width) override;
  void GetCodePartKeys(CodePartKeys& keys) override;

 private:
  const SChannelDescriptor* descriptors_ = nullptr;
  uint64_t count_ = 0;
  uint32_t specialCursor_ = kNoIndex;  // base table
  uint32_t gpsCursor_ = kNoIndex;      // logger table
};

// A new per-file catalogue over the descriptors (not copied), owned by the caller.
IFunzioni* CreateFunzioni(const SChannelDescriptor* descriptors, uint64_t count);

// A record's symbol as wide text: each narrow byte widened, or, for a 16-bit symbol, its bytes
// read as high-byte-first characters with the zero characters left out.
std::u16string UnitSymbolText(const SUnitDescriptor& unit);
