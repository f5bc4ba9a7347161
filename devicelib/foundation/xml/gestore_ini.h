#pragma once
// An INI-style store of typed values kept as an element document whose root is "FILE_INI":
// each section is a top-level "e" node (name "c", id "i"), each key a "p" node of it. Values
// are texts in the classic C number form. Changes live in memory until Save.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class IElem;
class CXMLWrapper;

class IGestoreIni {
 public:
  virtual ~IGestoreIni() = default;
  virtual bool Save() = 0;
  virtual bool Open(const std::u16string& path) = 0;
  virtual void SelectSection(const std::u16string& name, const std::u16string& id) = 0;
  virtual void GetNames(const std::u16string& name, std::vector<std::u16string>& ids) = 0;
  virtual void GetSectionNames(std::vector<std::u16string>& names) = 0;
  virtual void SetBool(const std::u16string& key, bool value) = 0;
  virtual void SetUInt(const std::u16string& key, uint32_t value) = 0;
  virtual void SetDouble(const std::u16string& key, double value) = 0;
  virtual void SetFloat(const std::u16string& key, float value) = 0;
  virtual void SetInt(const std::u16string& key, int32_t value) = 0;
  virtual void SetShort(const std::u16string& key, int16_t value) = 0;
  virtual void SetDoublePrecision(const std::u16string& key, const double& value, int32_t precision,
                                  bool fixed) = 0;
  virtual void SetString(const std::u16string& key, const std::u16string& value) = 0;
  virtual bool GetBool(const std::u16string& key, bool& out) = 0;
  virtual bool GetUInt(const std::u16string& key, uint32_t& out) = 0;
  virtual bool GetDouble(const std::u16string& key, double& out) = 0;
  virtual bool GetFloat(const std::u16string& key, float& out) = 0;
  virtual bool GetInt(const std::u16string& key, int32_t& out) = 0;
  virtual bool GetShort(const std::u16string& key, int16_t& out) = 0;
  virtual bool GetString(const std::u16string& key, std::u16string& out) = 0;
  // An obscured text (hexadecimal of its UTF-8 bytes): it keeps a value from being read at a
  // glance and protects nothing.
  virtual void SetStringScrambled(const std::u16string& key, const std::u16string& value) = 0;
  virtual bool GetStringScrambled(const std::u16string& key, std::u16string& out) = 0;
  virtual void SetList(const std::u16string& key, const std::set<std::u16string>& texts) = 0;
  virtual bool GetList(const std::u16string& key, std::set<std::u16string>& texts) = 0;
};

class CGestoreIni : public IGestoreIni {
 public:
  CGestoreIni();
  ~CGestoreIni() override;  // drops unsaved changes
  CGestoreIni(const CGestoreIni&) = delete;
  CGestoreIni& operator=(const CGestoreIni&) = delete;

  bool Save() override;
  // Binds the store to a file: its document when it holds a usable one, else a new empty
  // document (nothing is written until Save). False only when a missing file's folders
  // cannot be made; what was open before then stays open.
  bool Open(const std::u16string& path) override;
  void SelectSection(const std::u16string& name, const std::u16string& id) override;
  void GetNames(const std::u16string& name, std::vector<std::u16string>& ids) override;
  void GetSectionNames(std::vector<std::u16string>& names) override;
  void SetBool(const std::u16string& key, bool value) override;
  void SetUInt(const std::u16string& key, uint32_t value) override;
  void SetDouble(const std::u16string& key, double value) override;
  void SetFloat(const std::u16string& key, float value) override;
  void SetInt(const std::u16string& key, int32_t value) override;
  void SetShort(const std::u16string& key, int16_t value) override;
  void SetDoublePrecision(const std::u16string& key, const double& value, int32_t precision,
                          bool fixed) override;
  void SetString(const std::u16string& key, const std::u16string& value) override;
  bool GetBool(const std::u16string& key, bool& out) override;
  bool GetUInt(const std::u16string& key, uint32_t& out) override;
  bool GetDouble(const std::u16string& key, double& out) override;
  bool GetFloat(const std::u16string& key, float& out) override;
  bool GetInt(const std::u16string& key, int32_t& out) override;
  bool GetShort(const std::u16string& key, int16_t& out) override;
  bool GetString(const std::u16string& key, std::u16string& out) override;
  void SetStringScrambled(const std::u16string& key, const std::u16string& value) override;
  bool GetStringScrambled(const std::u16string& key, std::u16string& out) override;
  void SetList(const std::u16string& key, const std::set<std::u16string>& texts) override;
  bool GetList(const std::u16string& key, std::set<std::u16string>& texts) override;

 private:
  bool FindSection();
  const std::u16string* FindKey(const std::u16string& key);

  std::u16string filePath_;
  std::u16string sectionName_;
  std::u16string sectionId_ = u"0";
  IElem* current_ = nullptr;
  CXMLWrapper* document_ = nullptr;
};

// A new store with nothing open; the caller owns it.
CGestoreIni* CreateGestoreIni();
