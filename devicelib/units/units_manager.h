/*
 * Splits the work between a pure interface for callers and one concrete class that holds the state
 * behind it. Callers either ask by code and unit text, with many results handed back through
 * references they supply, or take pointers and references to fields of the manager and read them
 * later. The field initialisers describe a metric user. The system setters take an `imperial` flag
 * while the readers report `metric`, so the sense flips between writing a system and reading it
 * back.
 */
#pragma once
// The process-wide facade through which parsers learn the unit and decimals the user wants per
// measured-object code, and the factors, texts, unit keys and formats of the user's four unit
// systems (distance, speed, temperature, pressure; each metric or imperial). It answers from
// the unit profile and the unit catalogue and writes unit choices back to the profile.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "units/unit_descriptor.h"
#include "units/unit_profile.h"

struct SUnitAndDecimals {
  std::u16string unit;
  // Needs its initialiser: int32_t has no constructor, so a fresh result would otherwise carry an
  // indeterminate count beside its empty unit.
  int32_t decimals = 0;
};

// A pure virtual method added here must also be overridden in CUserUnitsOfMeasureMgr, or that
// class turns abstract and can no longer be made. Inserting or reordering virtual methods changes
// the virtual table, so code calling through the interface has to be rebuilt together with the
// class.
class IUserUnitOfMeasureManager {
 public:
  // Virtual so that deleting through an interface pointer runs the manager's own destructor and
  // releases its strings.
  virtual ~IUserUnitOfMeasureManager() = default;
  virtual void GetConfiguredCodes(std::vector<uint32_t>& codes) = 0;
  virtual void GetUserUnitEntries(std::vector<SUserUnitEntry>& entries) = 0;
  virtual void GetSelectableUnits(uint32_t code, std::vector<std::u16string>& units) = 0;
  virtual void GetSelectableUnitMap(uint32_t code, std::map<std::u16string, std::u16string>& units) = 0;
  virtual std::u16string& GetUserUnit(std::u16string& unit, uint32_t code,
                                      const std::u16string& defaultUnit) = 0;
  virtual std::u16string& GetUserUnitLabel(std::u16string& unit, uint32_t code,
                                           const std::u16string& defaultUnit) = 0;
  virtual void ReadDistanceUnitSystem(uint32_t& code, std::u16string& unit, bool& metric) = 0;
  // `code` is signed here but unsigned in ReadDistanceUnitSystem. A non-const reference accepts no
  // converted variable, so a caller using both methods needs two separate variables.
  virtual bool GetOdometerUnit(int32_t& code, std::u16string& unit, bool& metric, uint32_t& decimals) = 0;
  virtual void FormatOdometer(double metres, std::u16string& text) = 0;
  virtual int32_t GetUserDecimals(uint32_t code, const std::u16string& unit) = 0;
  virtual int32_t GetMaxDecimals(uint32_t code, const std::u16string& unit) = 0;
  virtual int32_t GetMinDecimals(uint32_t code, const std::u16string& unit) = 0;
  virtual float GetAutoCalibration(uint32_t code, const std::u16string& channelName,
                                   const std::u16string& unit) = 0;
  virtual void SetAutoCalibration(uint32_t code, const std::u16string& channelName,
                                  const std::u16string& unit, float value) = 0;
  virtual void SetUserUnit(uint32_t code, const std::u16string& unit) = 0;
  virtual void SetUserDecimals(uint32_t code, int32_t decimals) = 0;
  virtual bool GetDistanceUnitSystem(std::u16string* unit) = 0;
  virtual bool GetSpeedUnitSystem(std::u16string* unit) = 0;
  virtual void RefreshUnitSystems() = 0;
  // `value` is a non-const reference, so the call can change the caller's variable; pass a copy
  // when the original number is still needed. A literal or a float variable does not compile here.
  virtual double ConvertValue(uint32_t code, const std::u16string& from, const std::u16string& to,
                              double& value, bool whole) = 0;
  virtual double ToBaseUnit(uint32_t code, const std::u16string& unit, double value) = 0;
  virtual double FromBaseUnit(uint32_t code, const std::u16string& unit, double value) = 0;
  virtual const SUnitDescriptor* GetUnitDescriptor(uint32_t code, const std::u16string& unit) = 0;
  // `unit` comes by value, so the caller's string stays as it was whatever the method does to its
  // copy, while `value` is again open to change. `limit` is a pointer to const: the method can
  // read the bound but not move it through this parameter.
  virtual double ConvertFromUserUnit(std::u16string unit, const std::u16string& to, double& value,
                                     const double* limit) = 0;
  virtual void GetChannelUnit(SUnitAndDecimals& result, uint32_t code, const std::u16string& channelName) = 0;
  virtual void SetChannelUnit(uint32_t code, const std::u16string& channelName, const std::u16string& unit,
                              int32_t decimals) = 0;
  virtual void ReloadProfile() = 0;
  virtual void SaveProfile() = 0;
  // True means imperial, the opposite of the `metric` results of the readers. To carry over a
  // system read as metric == true, pass !metric, that is false.
  virtual void SetUnitSystem(bool imperial) = 0;
  virtual void SetSpeedUnitSystem(bool imperial) = 0;
  virtual void SetTemperatureUnitSystem(bool imperial) = 0;
  virtual void SetPressureUnitSystem(bool imperial) = 0;
  // The getters below answer the manager's own fields, stable for its life: read through them
  // when the value is needed and a later setter is seen.
  virtual const int32_t* GetSpeedSystemFlag() = 0;
  virtual const float* GetSpeedFactor() = 0;
  virtual const float* GetInverseSpeedFactor() = 0;
  virtual const float* GetDistanceFactor() = 0;
  virtual const float* GetInverseDistanceFactor() = 0;
  virtual const float* GetLongDistanceFactor() = 0;
  virtual const float* GetTemperatureScale() = 0;
  virtual const float* GetTemperatureOffset() = 0;
  virtual const float* GetPressureFactor() = 0;
  virtual const float* GetShortLengthFactor() = 0;
  // Speed and pressure texts are narrow strings while the distance texts below are UTF-16, so the
  // two kinds cannot be joined without converting one of them.
  virtual const std::string& GetSpeedUnitText() = 0;
  virtual const std::string& GetPressureUnitText() = 0;
  virtual const std::u16string& GetBracketedDistanceUnit() = 0;
  virtual const std::u16string& GetDistanceUnitText() = 0;
  virtual const std::u16string& GetPressureFormat() = 0;
  virtual const std::u16string& GetCoarsePressureFormat() = 0;
  virtual const std::u16string& GetDistanceFormat() = 0;
  virtual double ToUserDistance(double metres) = 0;
  virtual void FormatDistance(std::u16string& text, double value) = 0;
  // Returned by value, unlike the factors: a key the caller has stored does not follow a later
  // change of system and must be asked for again.
  virtual int32_t GetTemperatureUnitKey() = 0;
  virtual int32_t GetSpeedUnitKey() = 0;
  virtual const float* GetSpeedRatio() = 0;
};

class CUserUnitsOfMeasureMgr : public IUserUnitOfMeasureManager {
 public:
  // Made on first use (which makes the unit profile); lives until the library is unloaded.
  static CUserUnitsOfMeasureMgr& Instance();

  // Public, so separate objects can exist, each with its own flags, factors and texts. A pointer
  // taken from one does not follow a setter called on another, which is why shared use goes
  // through Instance().
  CUserUnitsOfMeasureMgr();
  ~CUserUnitsOfMeasureMgr() override;  // the profile saves itself, not here

  void GetConfiguredCodes(std::vector<uint32_t>& codes) override;
  void GetUserUnitEntries(std::vector<SUserUnitEntry>& entries) override;
  void GetSelectableUnits(uint32_t code, std::vector<std::u16string>& units) override;
  void GetSelectableUnitMap(uint32_t code, std::map<std::u16string, std::u16string>& units) override;
  std::u16string& GetUserUnit(std::u16string& unit, uint32_t code,
                              const std::u16string& defaultUnit) override;
  std::u16string& GetUserUnitLabel(std::u16string& unit, uint32_t code,
                                   const std::u16string& defaultUnit) override;
  void ReadDistanceUnitSystem(uint32_t& code, std::u16string& unit, bool& metric) override;
  bool GetOdometerUnit(int32_t& code, std::u16string& unit, bool& metric, uint32_t& decimals) override;
  void FormatOdometer(double metres, std::u16string& text) override;
  int32_t GetUserDecimals(uint32_t code, const std::u16string& unit) override;
  int32_t GetMaxDecimals(uint32_t code, const std::u16string& unit) override;
  int32_t GetMinDecimals(uint32_t code, const std::u16string& unit) override;
  float GetAutoCalibration(uint32_t code, const std::u16string& channelName,
                           const std::u16string& unit) override;
  void SetAutoCalibration(uint32_t code, const std::u16string& channelName, const std::u16string& unit,
                          float value) override;
  void SetUserUnit(uint32_t code, const std::u16string& unit) override;
  void SetUserDecimals(uint32_t code, int32_t decimals) override;
  bool GetDistanceUnitSystem(std::u16string* unit) override;
  bool GetSpeedUnitSystem(std::u16string* unit) override;
  void RefreshUnitSystems() override;
  double ConvertValue(uint32_t code, const std::u16string& from, const std::u16string& to, double& value,
                      bool whole) override;
  double ToBaseUnit(uint32_t code, const std::u16string& unit, double value) override;
  double FromBaseUnit(uint32_t code, const std::u16string& unit, double value) override;
  const SUnitDescriptor* GetUnitDescriptor(uint32_t code, const std::u16string& unit) override;
  double ConvertFromUserUnit(std::u16string unit, const std::u16string& to, double& value,
                             const double* limit) override;
  void GetChannelUnit(SUnitAndDecimals& result, uint32_t code, const std::u16string& channelName) override;
  void SetChannelUnit(uint32_t code, const std::u16string& channelName, const std::u16string& unit,
                      int32_t decimals) override;
  void ReloadProfile() override;
  void SaveProfile() override;
  void SetUnitSystem(bool imperial) override;
  void SetSpeedUnitSystem(bool imperial) override;
  void SetTemperatureUnitSystem(bool imperial) override;
  void SetPressureUnitSystem(bool imperial) override;
  // Answering a member's address ties the pointer to this object's life. It also obliges code that
  // renews a value to assign into the same field: a replacement kept elsewhere would go unnoticed
  // by callers that still hold the earlier pointer.
  const int32_t* GetSpeedSystemFlag() override { return &speedImperialFlag_; }
  const float* GetSpeedFactor() override { return &speedFactor_; }
  const float* GetInverseSpeedFactor() override { return &inverseSpeedFactor_; }
  const float* GetDistanceFactor() override { return &distanceFactor_; }
  const float* GetInverseDistanceFactor() override { return &inverseDistanceFactor_; }
  const float* GetLongDistanceFactor() override { return &longDistanceFactor_; }
  const float* GetTemperatureScale() override { return &temperatureScale_; }
  const float* GetTemperatureOffset() override { return &temperatureOffset_; }
  const float* GetPressureFactor() override { return &pressureFactor_; }
  const float* GetShortLengthFactor() override { return &shortLengthFactor_; }
  const std::string& GetSpeedUnitText() override;
  const std::string& GetPressureUnitText() override;
  const std::u16string& GetBracketedDistanceUnit() override;
  const std::u16string& GetDistanceUnitText() override;
  // The string object stays in place, but its characters may move when it is assigned a longer
  // text. Keep the reference, not a c_str() pointer or a view taken from it, across a change of
  // system.
  const std::u16string& GetPressureFormat() override { return pressureFormat_; }
  const std::u16string& GetCoarsePressureFormat() override { return coarsePressureFormat_; }
  const std::u16string& GetDistanceFormat() override;
  double ToUserDistance(double metres) override;
  void FormatDistance(std::u16string& text, double value) override;
  int32_t GetTemperatureUnitKey() override { return temperatureUnitKey_; }
  int32_t GetSpeedUnitKey() override { return speedUnitKey_; }
  const float* GetSpeedRatio() override { return &speedRatio_; }

  static bool IsImperialUnit(const std::u16string& unit);
  // Not the negation of IsImperialUnit: a unit can fail both tests. Code that needs a metric unit
  // must therefore ask this one, rather than take a false answer from the other as proof.
  static bool IsMetricUnit(const std::u16string& unit);
  // The code's units without those of the other system; units neither test knows stay.
  std::vector<std::u16string> FilterUnitsBySystem(uint32_t code, bool metric);
  // `metric` is a reference here, so the call can set the caller's variable; FilterUnitsBySystem
  // takes it by value, as the system whose units are wanted.
  void ReadSystemUnits(uint32_t code, std::vector<std::u16string>& units, bool& metric);
  bool GetUnitAndSystem(uint32_t code, std::u16string& unit, bool& metric, uint32_t& decimals);
  // "°" before a unit that begins with 'C' or 'F'.
  static std::u16string WithDegreeSign(const std::u16string& unit);
  // Not virtual and absent from the interface, so it can be reached only through the concrete
  // class.
  void ReloadProfileOnly();
  static std::u16string DecimalPlacesText(int32_t count);

 private:
  bool distanceMetric_ = true;
  bool speedMetric_ = true;
  std::u16string distanceUnitText_;
  std::u16string speedUnitText_;
  // Runs opposite to speedMetric_: the initial 0 goes with speedMetric_ == true. A change of speed
  // system has to update both, or readers of the pointer and readers of the bool would disagree.
  int32_t speedImperialFlag_ = 0;
  // Metres per second to kilometres per hour: 10 times 3.6 gives 36.
  float speedFactor_ = 3.6f;
  float distanceFactor_ = 1.0f;
  // Reciprocal of distanceFactor_, held as a separate number, so the two must change together; at
  // the initial 1 both leave a distance unchanged.
  float inverseDistanceFactor_ = 1.0f;
  // Reciprocal of speedFactor_, rounded to float: 36 times 0.2777778 comes back to about 10.
  // Updating only one of the pair would break the round trip, and float rounding makes an exact
  // comparison after it unreliable.
  float inverseSpeedFactor_ = 0.2777778f;
  float longDistanceFactor_ = 1.0f;
  // Scale and offset form one conversion and must be replaced as a pair. The initial 1 and 0
  // change nothing in whichever order they are applied: 20 stays 20.
  float temperatureScale_ = 1.0f;
  float temperatureOffset_ = 0.0f;
  float pressureFactor_ = 1.0f;
  float shortLengthFactor_ = 1.0f;
  // The getter answers a reference, so the narrow text needs storage that outlives the call; a
  // local string would leave the caller with a dangling reference.
  std::string speedUnitCache_;
  std::string pressureUnitCache_;
  std::u16string bracketedDistanceUnitCache_;
  std::u16string distanceUnitCache_;
  // Three decimals here against one in the coarse format: 2.5 prints as "2.500" with this and
  // "2.5" with the other.
  std::u16string pressureFormat_ = u"%.3f";
  std::u16string coarsePressureFormat_ = u"%.1f";
  std::u16string distanceFormatCache_;
  int32_t temperatureUnitKey_ = 100;
  int32_t speedUnitKey_ = 201;
  // Starts equal to speedFactor_ but is a separate field with its own getter; assigning one leaves
  // the other as it was.
  float speedRatio_ = 3.6f;
};
