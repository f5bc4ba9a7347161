/*
 * Asks the system for the executable's path, cleans it and cuts it into file name and folder
 * texts, first in wide form and then in narrow form. The constructor runs vantorGetDir, which
 * grows a buffer until the path fits, collapses dot components, turns backslashes into '/' and
 * hands the text to Split. The constructor then trims a last "/64" folder and copies the result as
 * the starting root. MakeRelativeW and MakeRelativeA compare against the trimmed folder texts.
 */
#include "foundation/fs/exe_path_name.h"

#include <new>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/process/first_use_objects.h"
#include "foundation/text/text_utils.h"
#include "os/host_paths.h"

namespace {

// For "\..\" the folder before it is erased too: in "C:\a\b\..\c" p is 6 and q is 4, so five units
// from index 5 go and "C:\a\c" is left.
template <typename S>
void DropDot(S& text, const char* name) {
  using Unit = typename S::value_type;
  const Unit single[] = {'\\', '.', '\\', 0};
  const Unit twin[] = {'\\', '.', '.', '\\', 0};
  for (size_t p = text.find(single); p != S::npos; p = text.find(single, p + 1)) {
    if (p == 0) break;
    text.erase(p + 1, 2);
    DEVICELIB_LOG(kLogModuleFileSystem, kLogDebug, name, u"Presence of '\\.\\' subpath !!! ");
  }
  for (size_t p = text.find(twin); p != S::npos;) {
    // Below 2, p - 2 would wrap around and make rfind search the whole text.
    if (p < 2) break;
    const size_t q = text.rfind(Unit('\\'), p - 2);
    if (q == S::npos) break;
    text.erase(q + 1, p + 3 - q);
    DEVICELIB_LOG(kLogModuleFileSystem, kLogDebug, name, u"Presence of '\\..\\' subpath !!! ");
    // Resumes at q itself, because the kept backslash may begin the next match, as in
    // "\a\b\..\..\c".
    p = text.find(twin, q);
  }
}

template <typename Unit>
int32_t EliminaDot(Unit* buffer, int32_t capacity, const char* name) {
  if (!buffer || capacity <= 0) return 0;
  std::basic_string<Unit> text;
  for (int32_t i = 0; i < capacity && buffer[i] != 0; ++i) text.push_back(buffer[i]);
  DropDot(text, name);
  // Collapsing never lengthens the text, so the cut can apply only when the buffer held no
  // terminator; its last unit then gives way to the zero.
  const size_t n =
      text.size() < static_cast<size_t>(capacity) ? text.size() : static_cast<size_t>(capacity) - 1;
  text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

// Asks for the module file name with a buffer that doubles from 128 units while too small.
template <typename Unit>
bool QueryModulePath(uint32_t (*query)(Unit*, uint32_t), std::vector<Unit>& buffer) {
  for (uint32_t size = 128;; size *= 2) {
    try {
      buffer.assign(size, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const uint32_t n = query(buffer.data(), size);
    // A count equal to size means the text was cut off, so a larger buffer is tried.
    if (n < size) return true;
    if (size > (1u << 20)) return false;  // no path is this long
  }
}

// Without a '/' only path and name are set, and both folder texts stay as they were passed in.
template <typename S>
void Split(const S& full, size_t length, S& path, S& name, S& folder, S& folderSlash) {
  path = full.substr(0, length);
  const size_t slash = length == 0 ? S::npos : path.rfind(typename S::value_type('/'), length - 1);
  if (slash == S::npos) {
    name = path;
    return;
  }
  name = path.substr(slash + 1);
  folderSlash = path.substr(0, slash + 1);
  folder = path.substr(0, slash);
}

template <typename S>
void DropFolder64(S& folder, S& folderSlash) {
  const typename S::value_type tail[] = {'/', '6', '4', 0};
  const S t(tail);
  if (folder.size() >= 3 && folder.compare(folder.size() - 3, 3, t) == 0) folder.resize(folder.size() - 3);
  // Only "64/" is removed here, so the text still ends with '/'.
  if (folderSlash.size() >= 4 && folderSlash.compare(folderSlash.size() - 4, 3, t) == 0 &&
      folderSlash.back() == '/')
    folderSlash.resize(folderSlash.size() - 3);
}

struct ExePathNameHolder {
  CExePathName object;
  // Declared after object, so it is built once the object is complete and destroyed before it.
  FirstUseObjectMark mark{FirstUseObject::ExePathName};
};

}  // namespace

CExePathName& CExePathName::Instance() {
  static ExePathNameHolder holder;
  return holder.object;
}

// The result of vantorGetDir is not used: on failure, texts not yet filled stay empty. The
// trimming has to precede the root copies, or the roots would keep the "/64" folder.
CExePathName::CExePathName() {
  vantorGetDir();
  DropFolder64(folderW_, folderSlashW_);
  DropFolder64(folderA_, folderSlashA_);
  rootW_ = folderSlashW_;
  rootA_ = folderSlashA_;
}

CExePathName::~CExePathName() = default;

int32_t CExePathName::vantorGetDir() {
  std::vector<char16_t> wide;
  if (!QueryModulePath(os::GetModuleFileNameW, wide)) {
    DEVICELIB_LOG(kLogModuleFileSystem, kLogError, "CExePathName::vantorGetDir",
                  u"Unavailable current path directory");
    return -1;
  }
  // Must run before the separators are changed, since it matches backslashes only; Split in turn
  // looks only for '/'.
  int32_t len = EliminaDotInPath(wide.data(), static_cast<int32_t>(wide.size()));
  for (int32_t i = 0; i < len && wide[i] != 0; ++i)
    if (wide[i] == u'\\') wide[i] = u'/';
  Split(std::u16string(wide.data(), static_cast<size_t>(len)), static_cast<size_t>(len), pathW_, nameW_,
        folderW_, folderSlashW_);

  std::vector<char> narrow;
  if (!QueryModulePath(os::GetModuleFileNameA, narrow)) {
    DEVICELIB_LOG(kLogModuleFileSystem, kLogError, "CExePathName::vantorGetDir",
                  u"Unavailable current path directory");
    return -1;
  }
  len = EliminaDotInPath8(narrow.data(), static_cast<int32_t>(narrow.size()));
  for (int32_t i = 0; i < len && narrow[i] != 0; ++i)
    if (narrow[i] == '\\') narrow[i] = '/';
  Split(std::string(narrow.data(), static_cast<size_t>(len)), static_cast<size_t>(len), pathA_, nameA_,
        folderA_, folderSlashA_);
  return 0;
}

int32_t CExePathName::EliminaDotInPath(char16_t* buffer, int32_t capacity) {
  return EliminaDot(buffer, capacity, "CExePathName::EliminaDotInPath");
}

int32_t CExePathName::EliminaDotInPath8(char* buffer, int32_t capacity) {
  return EliminaDot(buffer, capacity, "CExePathName::EliminaDotInPath8");
}

// The folder ends with '/', so a sibling such as ".../ToolBox/x" does not match ".../Tool/". With
// the "64" folder trimmed, ".../Tool/64/run" gives "64/run". Backslashes in path are not converted
// and do not match.
std::u16string CExePathName::MakeRelativeW(const std::u16string& path) const {
  std::u16string folder = folderSlashW_, p = path;
  WStrToLower(folder);
  WStrToLower(p);
  if (p.compare(0, folder.size(), folder) != 0) return {};
  return p.substr(folder.size());
}

std::string CExePathName::MakeRelativeA(const std::string& path) const {
  std::string folder = folderSlashA_, p = path;
  StrToLower(folder);
  StrToLower(p);
  if (p.compare(0, folder.size(), folder) != 0) return {};
  return p.substr(folder.size());
}
