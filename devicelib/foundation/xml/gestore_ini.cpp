/*
 * Stores typed settings by turning each value into text and reading it back on demand. Open comes
 * first, then SelectSection, which only records which section is meant; every write goes through
 * SetString and reads go through a fresh section search. The first write creates a missing
 * section, while a read never does. All of these share current_, a cursor into the document's tree
 * that searches and listings move, so no method relies on where an earlier one left it.
 */
#include "foundation/xml/gestore_ini.h"

#include <new>

#include "foundation/fs/file_system.h"
#include "foundation/text/encoding.h"
#include "foundation/text/number_text.h"
#include "foundation/text/text_utils.h"
#include "foundation/xml/xml_wrapper.h"

namespace {
// Used both to create documents and to accept them: a file whose root has another name gives no
// tree and is treated as unusable.
const std::u16string kRootName = u"FILE_INI";
}

// Returns null when memory for the store cannot be allocated.
CGestoreIni* CreateGestoreIni() {
  return new (std::nothrow) CGestoreIni();
}

CGestoreIni::CGestoreIni() = default;

CGestoreIni::~CGestoreIni() {
  // current_ points into this document's tree, so it is not deleted separately.
  delete document_;
}

bool CGestoreIni::Save() {
  if (!document_ || filePath_.empty()) return false;
  // The wrapper reloads its parsed document after writing but keeps its element tree, so current_
  // stays valid.
  return document_->SaveTreeAs(filePath_, true);
}

bool CGestoreIni::Open(const std::u16string& path) {
  // Must run before filePath_ changes, or the old settings would go to the new path. Reopening the
  // same path does not save, so pending changes are dropped in favour of the file.
  if (!filePath_.empty() && filePath_ != path && document_) document_->SaveTreeAs(filePath_, true);
  filePath_ = path;
  if (IFileSystem::IsFile(path)) {
    delete document_;
    document_ = nullptr;
    current_ = nullptr;
    CXMLWrapper* loaded = cxml_wrapper_from_file(path, kRootName);
    // The loader returns a wrapper even when parsing fails; a null root is the sign of failure.
    if (loaded->GetRoot()) {
      document_ = loaded;
      current_ = loaded->GetRoot();
      return true;
    }
    delete loaded;  // not a settings document: start a new one for this path
  } else {
    if (IFileSystem::CreatePathFolders(path, false) != 0) {
      // The document of the earlier file is kept, but without a path, so Save returns false and
      // cannot write it to the wrong place.
      filePath_.clear();
      return false;
    }
    delete document_;
    document_ = nullptr;
    current_ = nullptr;
  }
  // Reached for a missing file and for an unusable one alike.
  document_ = cxml_wrapper_new(kRootName);
  current_ = document_->GetRoot();
  return true;
}

// Nothing is looked up here, so a section that does not exist yet may be selected.
void CGestoreIni::SelectSection(const std::u16string& name, const std::u16string& id) {
  sectionName_ = name;
  sectionId_ = id;
}

bool CGestoreIni::FindSection() {
  if (!document_) return false;
  // Restarts at the root because current_ may point to a section found earlier. When nothing
  // matches it stays at the root.
  current_ = document_->GetRoot();
  if (!current_) return false;
  for (IElem* section = current_->FirstChild(); section; section = current_->NextChild()) {
    if (section->GetName() == sectionName_ && section->HasId(sectionId_)) {
      current_ = section;
      return true;
    }
  }
  return false;
}

// Collects the ids of the sections that share one name. Without an open document ids keeps its old
// content.
void CGestoreIni::GetNames(const std::u16string& name, std::vector<std::u16string>& ids) {
  if (!document_ || !document_->GetRoot()) return;
  current_ = document_->GetRoot();
  ids.clear();
  for (IElem* section = current_->FirstChild(); section; section = current_->NextChild())
    if (section->GetName() == name) ids.push_back(section->GetId());
}

void CGestoreIni::GetSectionNames(std::vector<std::u16string>& names) {
  if (!document_ || !document_->GetRoot()) return;
  current_ = document_->GetRoot();
  names.clear();
  // One entry per section, so a name used with several ids appears several times.
  for (IElem* section = current_->FirstChild(); section; section = current_->NextChild())
    names.push_back(section->GetName());
}

void CGestoreIni::SetString(const std::u16string& key, const std::u16string& value) {
  if (sectionName_.empty() || !current_) return;
  // With section "net" and id "1" selected, the first write adds that section under the root, and
  // later writes find it.
  if (!FindSection()) {
    IElem* root = document_ ? document_->GetRoot() : nullptr;
    if (!root) return;
    current_ = root->AddChild(sectionName_.c_str(), sectionId_, false);
  }
  current_->PutProperty(key.c_str(), value.c_str(), true);
}

void CGestoreIni::SetBool(const std::u16string& key, bool value) {
  SetString(key, BoolToWStr(value));
}
void CGestoreIni::SetUInt(const std::u16string& key, uint32_t value) {
  SetString(key, UIntToWStr(value));
}
void CGestoreIni::SetDouble(const std::u16string& key, double value) {
  SetString(key, DoubleToWStr(value));
}
void CGestoreIni::SetFloat(const std::u16string& key, float value) {
  SetString(key, FloatToWStr(value));
}
void CGestoreIni::SetInt(const std::u16string& key, int32_t value) {
  SetString(key, IntToWStr(value));
}
void CGestoreIni::SetShort(const std::u16string& key, int16_t value) {
  SetString(key, IntToWStr(value));
}
void CGestoreIni::SetDoublePrecision(const std::u16string& key, const double& value, int32_t precision,
                                     bool fixed) {
  SetString(key, DoubleToWStrPrec(value, precision, fixed));
}

// Returns a pointer to the stored text, or null when no section is selected or the section or key
// is missing. The getters then leave out unchanged.
const std::u16string* CGestoreIni::FindKey(const std::u16string& key) {
  if (sectionName_.empty() || !FindSection()) return nullptr;
  return current_->FindProperty(key);
}

bool CGestoreIni::GetBool(const std::u16string& key, bool& out) {
  const std::u16string* text = FindKey(key);
  if (text) out = WStrToBool(*text);
  return text != nullptr;
}
bool CGestoreIni::GetUInt(const std::u16string& key, uint32_t& out) {
  const std::u16string* text = FindKey(key);
  if (text) out = WStrToUInt(*text);
  return text != nullptr;
}
bool CGestoreIni::GetDouble(const std::u16string& key, double& out) {
  const std::u16string* text = FindKey(key);
  if (text) out = WStrToDouble(*text);
  return text != nullptr;
}
bool CGestoreIni::GetFloat(const std::u16string& key, float& out) {
  const std::u16string* text = FindKey(key);
  if (text) out = WStrToFloat(*text);
  return text != nullptr;
}
bool CGestoreIni::GetInt(const std::u16string& key, int32_t& out) {
  const std::u16string* text = FindKey(key);
  if (text) out = WStrToInt(*text);
  return text != nullptr;
}
bool CGestoreIni::GetShort(const std::u16string& key, int16_t& out) {
  const std::u16string* text = FindKey(key);
  // Keeps the low 16 bits and reads them as signed: "70000" gives 4464 and "40000" gives -25536.
  if (text) out = static_cast<int16_t>(static_cast<uint16_t>(WStrToInt(*text) & 0xFFFF));
  return text != nullptr;
}
bool CGestoreIni::GetString(const std::u16string& key, std::u16string& out) {
  const std::u16string* text = FindKey(key);
  if (text) out = *text;
  return text != nullptr;
}

void CGestoreIni::SetStringScrambled(const std::u16string& key, const std::u16string& value) {
  static const char kDigits[] = "0123456789abcdef";
  std::u16string hex;
  // Each UTF-8 byte becomes two digits, high half first: "A" is stored as "41".
  for (unsigned char b : WStrToUtf8(value)) {
    hex.push_back(static_cast<char16_t>(kDigits[b >> 4]));
    hex.push_back(static_cast<char16_t>(kDigits[b & 15]));
  }
  SetString(key, hex);
}

bool CGestoreIni::GetStringScrambled(const std::u16string& key, std::u16string& out) {
  const std::u16string* text = FindKey(key);
  if (!text) return false;
  std::vector<uint8_t> bytes;
  HexStrToBytes(WStrToUtf8(*text), bytes);
  out = Utf8ToWStr(std::string(bytes.begin(), bytes.end()));
  // True means that the key exists, whatever its text decoded to.
  return true;
}

void CGestoreIni::SetList(const std::u16string& key, const std::set<std::u16string>& texts) {
  std::u16string joined;
  for (const auto& t : texts) joined += t + u",";
  if (!joined.empty()) joined.pop_back();
  // An empty set is stored as ",", so the key never gets an empty value. GetList reads that back
  // as one empty text.
  if (joined.empty()) joined = u",";
  SetString(key, joined);
}

bool CGestoreIni::GetList(const std::u16string& key, std::set<std::u16string>& texts) {
  if (sectionName_.empty() || !FindSection()) return false;
  current_->GetPropertyList(key, texts);
  // The second test tells a key with an empty value from a missing key, since both leave texts
  // empty.
  return !texts.empty() || current_->FindProperty(key) != nullptr;
}
