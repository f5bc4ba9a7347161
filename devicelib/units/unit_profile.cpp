/*
 * Keeps an XML document of display units and decimals per channel code, plus calibration values,
 * in memory and in units.xml. The constructor builds the unit tables, loads or creates the
 * document and then imports the older settings; the destructor saves. Lookups go from the
 * channel's entry to wider defaults in the document and then to the catalogue, while setters
 * create missing elements on the way down. Document and XPath context are shared state behind one
 * mutex, and helpers that return nodes rely on their caller holding it. SetUnit writes the file at
 * once; the text-only and calibration setters change memory only, until a later save.
 */
#include "units/unit_profile.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <optional>
#include <utility>

#include "foundation/fs/app_folders.h"
#include "foundation/fs/file_system.h"
#include "foundation/fs/library_files.h"
#include "foundation/process/first_use_objects.h"
#include "foundation/text/encoding.h"
#include "foundation/text/number_text.h"
#include "units/measured_object_names.h"
#include "units/measured_objects.h"
#include "units/unit_catalogue.h"
#include "units/unit_factor_maps.h"
#include "units/unit_profile_queries.h"
#include "units/xml_values.h"

namespace {

// Whitespace-only text between elements is dropped, so every save can indent anew; no network
// access, and libxml2 writes nothing to stderr for a broken file.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// An absent attribute gives nullopt and an empty one gives "", because callers fall back to the
// catalogue only for the former. A null node counts as absent, so the result of FirstMatch can be
// passed in unchecked.
std::optional<std::string> Attribute(xmlNode* node, const char* name) {
  if (!node || !xmlHasProp(node, XmlText(name))) return std::nullopt;
  XmlCharPtr value(xmlGetProp(node, XmlText(name)));
  return std::string(value ? reinterpret_cast<const char*>(value.get()) : "");
}

void SetAttribute(xmlNode* node, const char* name, const std::string& value) {
  xmlSetProp(node, XmlText(name), XmlText(value.c_str()));
}

xmlNode* AppendElement(xmlNode* parent, const char* name) {
  return xmlNewChild(parent, nullptr, XmlText(name), nullptr);
}

// Members are built in order and destroyed in reverse, so the mark is set before the profile's
// constructor runs and outlives its destructor, which still saves.
struct ProfileHolder {
  FirstUseObjectMark mark{FirstUseObject::UnitProfile};
  CUnitProfile profile;
};

// A longer profile is not read: it is moved aside as one that does not parse.
constexpr uint64_t kLargestProfile = uint64_t{16} << 20;

// The whole document into a file beside the profile, then renamed over it: a failed or cut-off
// write never leaves a half profile behind, and libxml2 reports nothing on stderr.
void WriteDocument(xmlDoc* doc, const std::u16string& path, bool formatted) {
  xmlChar* bytes = nullptr;
  int size = 0;
  if (formatted)
    xmlDocDumpFormatMemoryEnc(doc, &bytes, &size, "UTF-8", 1);
  else
    xmlDocDumpMemory(doc, &bytes, &size);
  // libxml2 allocates the buffer and the owner frees it on every path. With no buffer nothing is
  // written, and the previous file stays as it was.
  XmlCharPtr owner(bytes);
  if (!bytes || size < 0) return;
  WriteFileWhole(path, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)));
}

bool PathExists(const std::u16string& path) {
  return IFileSystem::get_file_state(path) != IFileSystem::kNotFound;
}

}  // namespace

// Codes that Load guarantees an entry for. A code is object * 128 + quantity: 10644 is 83 * 128 +
// 20, object 83 of quantity 20, and values below 128 have object 0.
const std::vector<uint32_t>& DefaultProfileCodes() {
  static const std::vector<uint32_t> codes = {3,   4,    5,   8,    16,   20, 10644, 12, 10636, 6540, 17, 14,
                                              526, 2958, 43,  10,   22,   24, 41,    13, 45,    40,   46, 47,
                                              34,  35,   263, 2567, 2695, 42, 19,    21, 48,    49,   50};
  return codes;
}

CUnitProfile& CUnitProfile::Instance() {
  static ProfileHolder holder;
  return holder.profile;
}

// Load sets the paths and the document, and its default lookups already ask the catalogue, so the
// tables come first and the legacy import last.
CUnitProfile::CUnitProfile() {
  BuildUnitTables();
  Load();
  ImportLegacyUnitsIniFile();
}

// Saving here also keeps changes from setters that do not write the file themselves. The XPath
// context points into the document, so it is released first.
CUnitProfile::~CUnitProfile() {
  Save();
  xpath_.reset();
  document_.reset();
}

void CUnitProfile::Load() {
  CAppFolders& folders = CAppFolders::Instance();
  const std::u16string& profiles = folders.GetProfilesFolder();
  if (!IFileSystem::IsFolder(profiles)) IFileSystem::CreateFolderTree(profiles, true);
  profilePath_ = profiles + u"units.xml";
  legacyPath_ = folders.GetUserIniFolder() + u"func_settings.ini";
  // Set anew on each load, so a Reload tries again after a file that could not be moved aside.
  writable_ = true;

  const std::string path = WStrToUtf8(profilePath_);
  std::string text;
  const LibraryFileRead read = ReadLibraryFile(profilePath_, kLargestProfile, text);
  // Any result but kMissing means something is at the path, even if it was too long or could not
  // be read, and it must not be overwritten below.
  const bool existed = read != LibraryFileRead::kMissing;
  if (read == LibraryFileRead::kRead)
    document_.reset(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), path.c_str(), nullptr, kParseOptions));
  // A document of another kind is as unusable as a broken one.
  const xmlNode* root = document_ ? xmlDocGetRootElement(document_.get()) : nullptr;
  if (document_ && (!root || xmlStrcmp(root->name, XmlText(kUnitProfileRoot)) != 0)) document_.reset();
  // Has to run before the new document is written to the same path. It clears writable_ if the old
  // file cannot be moved, and then the new document lives in memory only.
  if (!document_ && existed) MoveUnreadableFileAside();
  if (!document_) {
    document_.reset(xmlNewDoc(XmlText("1.0")));
    if (document_) {
      xmlDocSetRootElement(document_.get(), xmlNewNode(nullptr, XmlText(kUnitProfileRoot)));
      if (writable_) WriteDocument(document_.get(), profilePath_, false);
    }
  }
  // FindDefaultUnit returns false when the code has no entry of its own, but still fills unit and
  // decimals from the fallbacks; those are then stored as its entry. Existing choices are left
  // alone. Entries stored for earlier codes are already visible to the lookups for later ones.
  for (const uint32_t code : DefaultProfileCodes()) {
    std::string unit;
    int32_t decimals = 0;
    if (!FindDefaultUnit(code, unit, decimals)) SetDefaultUnit(code, unit, decimals);
  }
}

// "units.xml_err", or the next free "units.xml_errN" when that name is taken. When the file
// cannot be moved at all it stays where it is and the profile never writes over it.
void CUnitProfile::MoveUnreadableFileAside() {
  for (int n = 0; n < 1000; ++n) {
    const std::u16string target = profilePath_ + u"_err" + (n ? UIntToWStr(static_cast<uint32_t>(n)) : u"");
    if (IFileSystem::RenameFile(profilePath_, target)) return;
    // A failed rename with no file at the target was not a name clash, so further numbers would
    // not help. If all names up to "_err999" are taken, the loop runs out with the same result.
    if (!PathExists(target)) break;
  }
  writable_ = false;
}

void CUnitProfile::Save() {
  os::MutexLock lock(mutex_);
  SaveUnlocked();
}

// The caller holds mutex_. Does nothing while writable_ is false, which protects a file that could
// not be moved aside.
void CUnitProfile::SaveUnlocked() {
  if (!document_ || !writable_) return;
  WriteDocument(document_.get(), profilePath_, true);
}

// Drops the document without saving, so changes not yet written are lost. The lock ends before
// Load, because Load's default lookups and setters take it themselves.
void CUnitProfile::Reload() {
  {
    os::MutexLock lock(mutex_);
    xpath_.reset();
    document_.reset();
  }
  Load();
}

// The caller holds mutex_ for as long as it uses the node, which belongs to the document. The
// XPath context is made on first use and kept; it is bound to this document and must be reset
// whenever document_ is replaced. A bad query and an empty result both give null.
xmlNode* CUnitProfile::FirstMatch(const std::string& query) {
  if (!document_) return nullptr;
  if (!xpath_) xpath_.reset(xmlXPathNewContext(document_.get()));
  if (!xpath_) return nullptr;
  XmlXPathObjectPtr result(xmlXPathEvalExpression(XmlText(query.c_str()), xpath_.get()));
  if (!result || result->type != XPATH_NODESET || !result->nodesetval || result->nodesetval->nodeNr == 0)
    return nullptr;
  return result->nodesetval->nodeTab[0];
}

// Returns copies, so the texts stay valid after the document changes. An attribute without content
// still gives an empty string, keeping one text per match.
std::vector<std::string> CUnitProfile::AttributeTexts(const std::string& query) {
  std::vector<std::string> texts;
  if (!document_) return texts;
  if (!xpath_) xpath_.reset(xmlXPathNewContext(document_.get()));
  if (!xpath_) return texts;
  XmlXPathObjectPtr result(xmlXPathEvalExpression(XmlText(query.c_str()), xpath_.get()));
  if (!result || result->type != XPATH_NODESET || !result->nodesetval) return texts;
  for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
    XmlCharPtr text(xmlNodeGetContent(result->nodesetval->nodeTab[i]));
    texts.emplace_back(text ? reinterpret_cast<const char*>(text.get()) : "");
  }
  return texts;
}

// Returns true only when the channel itself has an entry; unit and decimals are filled either way.
// The order is channel, object default, quantity default, then the built-in defaults.
bool CUnitProfile::FindUnit(uint32_t code, const std::string& channelName, std::string& unit,
                            int32_t& decimals) {
  const SUnitQueries queries = BuildXPaths(code, channelName);
  os::MutexLock lock(mutex_);
  xmlNode* entry = FirstMatch(queries.channel);
  const bool exact = entry != nullptr;
  bool quantityLevel = false;
  if (!entry) entry = FirstMatch(queries.objectDefault);
  if (!entry) {
    entry = FirstMatch(queries.quantityDefault);
    quantityLevel = true;
  }
  if (entry) {
    const std::optional<std::string> u = Attribute(entry, "Unit");
    unit = u ? *u : WStrToUtf8(CatalogueDefaultUnit(code));
    const std::optional<std::string> d = Attribute(entry, "Decimals");
    // Decimals stored at quantity level are not used, as they were not set for this object. If
    // code 10644 is answered by a quantity entry with Decimals 3, the 3 is ignored and the
    // catalogue is asked for 10644 with that entry's unit.
    decimals = d && !quantityLevel ? XmlGetInt(d->c_str()) : CatalogueUnitDecimals(code, Utf8ToWStr(unit));
  } else {
    std::u16string u = MeasuredObjectDefaultUnit(code);
    if (u.empty()) u = CatalogueDefaultUnit(code);
    decimals = CatalogueUnitDecimals(code, u);
    unit = WStrToUtf8(u);
  }
  return exact;
}

bool CUnitProfile::FindDefaultUnit(uint32_t code, std::string& unit, int32_t& decimals) {
  return FindUnit(code, "", unit, decimals);
}

// The low seven bits are the quantity, so the mask turns the object into 0: 10644 becomes 20.
bool CUnitProfile::FindQuantityUnit(uint32_t code, std::string& unit, int32_t& decimals) {
  return FindUnit(code & 0x7Fu, "", unit, decimals);
}

// Same search order as FindUnit within the document, but without any entry it asks the catalogue
// directly and not MeasuredObjectDefaultUnit. A null entry passes through Attribute as a missing
// unit.
bool CUnitProfile::FindUnitText(uint32_t code, const std::string& channelName, std::string& unit) {
  const SUnitQueries queries = BuildXPaths(code, channelName);
  os::MutexLock lock(mutex_);
  xmlNode* entry = FirstMatch(queries.channel);
  const bool exact = entry != nullptr;
  if (!entry) entry = FirstMatch(queries.objectDefault);
  if (!entry) entry = FirstMatch(queries.quantityDefault);
  const std::optional<std::string> u = Attribute(entry, "Unit");
  unit = u ? *u : WStrToUtf8(CatalogueDefaultUnit(code));
  return exact;
}

bool CUnitProfile::FindDefaultUnitText(uint32_t code, std::string& unit) {
  return FindUnitText(code, "", unit);
}

bool CUnitProfile::FindQuantityUnitText(uint32_t code, std::string& unit) {
  return FindUnitText(code & 0x7Fu, "", unit);
}

// Finds or creates quantity, object and channel in that order, since each is the parent of the
// next. The caller holds mutex_. Returns null when there is no document root. Decimals is not
// touched here, so a new entry has none until SetUnit adds it, and FindUnit then takes them from
// the catalogue.
xmlNode* CUnitProfile::EnsureChannelElement(uint32_t code, const std::string& channelName,
                                            const std::string& unit) {
  const SUnitNodeQueries queries = BuildNodeXPaths(code, channelName);
  xmlNode* root = document_ ? xmlDocGetRootElement(document_.get()) : nullptr;
  if (!root) return nullptr;
  const uint32_t q = ProfileQuantity(code), o = ProfileObject(code);
  xmlNode* quantity = FirstMatch(queries.quantity);
  if (!quantity) {
    quantity = AppendElement(root, "PhysicalQuantity");
    SetAttribute(quantity, "Val", std::to_string(q));
    SetAttribute(quantity, "Text", WStrToUtf8(FidQuantityName(static_cast<int32_t>(q))));
  }
  xmlNode* object = FirstMatch(queries.object);
  if (!object) {
    object = AppendElement(quantity, "MeasuredObject");
    SetAttribute(object, "Val", std::to_string(o));
    const std::u16string name = FidObjectName(static_cast<int32_t>(o));
    SetAttribute(object, "Text", name.empty() ? std::string("Generic") : WStrToUtf8(name));
  }
  xmlNode* channel = FirstMatch(queries.channel);
  if (!channel) {
    channel = AppendElement(object, "Channel");
    // The default channel is stored under a fixed name; ListEntries turns it back into an empty
    // channel name.
    SetAttribute(channel, "Name", channelName.empty() ? std::string(kDefaultChannelName) : channelName);
  }
  SetAttribute(channel, "Unit", unit);
  return channel;
}

void CUnitProfile::SetUnit(uint32_t code, const std::string& channelName, const std::string& unit,
                           int32_t decimals) {
  os::MutexLock lock(mutex_);
  if (xmlNode* channel = EnsureChannelElement(code, channelName, unit))
    SetAttribute(channel, "Decimals", std::to_string(decimals));
  // The lock is already held, so this must be SaveUnlocked and not Save. Each call rewrites the
  // whole file.
  SaveUnlocked();
}

void CUnitProfile::SetDefaultUnit(uint32_t code, const std::string& unit, int32_t decimals) {
  SetUnit(code, "", unit, decimals);
}

void CUnitProfile::SetQuantityUnit(uint32_t code, const std::string& unit, int32_t decimals) {
  SetUnit(code & 0x7Fu, "", unit, decimals);
}

// Changes memory only. The new unit reaches the file with the next SetUnit or Save, or at
// destruction.
void CUnitProfile::SetUnitText(uint32_t code, const std::string& channelName, const std::string& unit) {
  os::MutexLock lock(mutex_);
  EnsureChannelElement(code, channelName, unit);
}

void CUnitProfile::SetDefaultUnitText(uint32_t code, const std::string& unit) {
  SetUnitText(code, "", unit);
}

void CUnitProfile::SetQuantityUnitText(uint32_t code, const std::string& unit) {
  SetUnitText(code & 0x7Fu, "", unit);
}

// This and the next two lists take no lock themselves; ForEachListedPair calls them while
// ListCodes or ListEntries holds it.
std::vector<std::string> CUnitProfile::ListPhysicalQuantities() {
  return AttributeTexts(std::string("/") + kUnitProfileRoot + "/PhysicalQuantity/@Val");
}

std::vector<std::string> CUnitProfile::ListMeasuredObjects(const std::string& quantityText) {
  return AttributeTexts(std::string("/") + kUnitProfileRoot +
                        "/PhysicalQuantity[@Val=" + XPathLiteral(quantityText) + "]/MeasuredObject/@Val");
}

std::vector<std::string> CUnitProfile::ListChannelNames(const std::string& quantityText,
                                                        const std::string& objectText) {
  return AttributeTexts(std::string("/") + kUnitProfileRoot +
                        "/PhysicalQuantity[@Val=" + XPathLiteral(quantityText) +
                        "]/MeasuredObject[@Val=" + XPathLiteral(objectText) + "]/Channel/@Name");
}

// Visits every quantity and object pair of the document that names a real quantity and object.
template <typename Visit>
void CUnitProfile::ForEachListedPair(Visit&& visit) {
  for (const std::string& quantityText : ListPhysicalQuantities()) {
    const uint32_t q = XmlGetUInt(quantityText.c_str());
    // Quantities run from 1 to 50 and objects from 0 to 102; the pair 18 and 91, code 11666, is
    // left out too. Other values in a hand-edited file are skipped.
    if (q < 1 || q > 50) continue;
    for (const std::string& objectText : ListMeasuredObjects(quantityText)) {
      const uint32_t o = XmlGetUInt(objectText.c_str());
      if (o >= 103 || (q == 18 && o == 91)) continue;
      // The original texts go along with the code because the next query compares attributes as
      // text: a Val of "020" is quantity 20 but would not match "20".
      visit(o * 128 + q, quantityText, objectText);
    }
  }
}

void CUnitProfile::ListCodes(std::vector<uint32_t>& codes) {
  codes.clear();
  os::MutexLock lock(mutex_);
  ForEachListedPair([&](uint32_t code, const std::string&, const std::string&) { codes.push_back(code); });
}

// Adds one entry per channel element and, unlike ListCodes, does not clear the vector first.
void CUnitProfile::ListEntries(std::vector<SUserUnitEntry>& entries) {
  os::MutexLock lock(mutex_);
  ForEachListedPair([&](uint32_t code, const std::string& quantityText, const std::string& objectText) {
    for (const std::string& name : ListChannelNames(quantityText, objectText)) {
      SUserUnitEntry entry;
      entry.code = code;
      entry.displayName = MatchMeasuredObjectName(code).name;
      if (name != kDefaultChannelName) entry.channelName = Utf8ToWStr(name);
      entries.push_back(std::move(entry));
    }
  });
}

// False when there is no entry, no Unit or no leading text node. In the last case unit has already
// been overwritten, so callers should use the outputs only on true.
bool CUnitProfile::GetAutoCalibration(uint32_t code, const std::string& channelName, std::string& unit,
                                      double& value) {
  const std::string query = BuildAutoCalibrationXPath(code, channelName);
  os::MutexLock lock(mutex_);
  xmlNode* entry = FirstMatch(query);
  const std::optional<std::string> u = Attribute(entry, "Unit");
  if (!u) return false;
  unit = *u;
  if (!entry->children || entry->children->type != XML_TEXT_NODE) return false;
  value = XmlGetDouble(reinterpret_cast<const char*>(entry->children->content));
  return true;
}

// Updates the matching entry or adds one under a single AutoCalibration element, created on first
// use. It does not save; the value is written with the next save of the profile.
void CUnitProfile::SetAutoCalibration(uint32_t code, const std::string& channelName, const std::string& unit,
                                      double value) {
  const std::string query = BuildAutoCalibrationXPath(code, channelName);
  os::MutexLock lock(mutex_);
  xmlNode* root = document_ ? xmlDocGetRootElement(document_.get()) : nullptr;
  if (!root) return;
  xmlNode* calibration = FirstMatch(std::string("/") + kUnitProfileRoot + "/AutoCalibration");
  if (!calibration) calibration = AppendElement(root, "AutoCalibration");
  if (xmlNode* entry = FirstMatch(query)) {
    SetAttribute(entry, "Unit", unit);
    // The old text is removed first because xmlNodeAddContent appends: without this, 1.5 followed
    // by 2 could read as 1.52.
    xmlNodeSetContent(entry, nullptr);
    xmlNodeAddContent(entry, XmlText(RoundTripDoubleText(value).c_str()));
    return;
  }
  // The number is the element's text, and channel name, quantity, object and unit are its
  // attributes. GetAutoCalibration needs both the Unit attribute and the text to succeed.
  xmlNode* entry = XmlPutDouble(kXmlChildElement, calibration, "Channel", value);
  SetAttribute(entry, "Name", channelName);
  SetAttribute(entry, "PhysicalQuantity", std::to_string(ProfileQuantity(code)));
  SetAttribute(entry, "MeasuredObject", std::to_string(ProfileObject(code)));
  SetAttribute(entry, "Unit", unit);
}
