/*
 * Builds the folder texts of the tree. The constructor joins the root with fixed endings once, so
 * the plain getters only hand out stored strings. Per-device texts are made on demand: a getter
 * picks a template and a cache by kind, and FromCache formats the template, puts the temp folder
 * in front and stores the result. The template tables, the cache arrays in the class and the range
 * checks in the getters must agree in size.
 */
#include "foundation/fs/app_folders.h"

#include "foundation/fs/exe_path_name.h"
#include "foundation/process/first_use_objects.h"
#include "foundation/process/load_state.h"
#include "foundation/text/format.h"

namespace {

// Indexed by kind: 0 is the tx folder itself, 1 to 5 its subfolders. The rx table below keeps the
// same order, so a kind means the same in both directions.
const char16_t* const kTxTemplates[6] = {u"%u/tx/",        u"%u/tx/tracks/",   u"%u/tx/cfgs/",
                                         u"%u/tx/splash/", u"%u/tx/settings/", u"%u/tx/pred-ref-lap/"};
const char16_t* const kRxTemplates[6] = {u"%u/rx/",        u"%u/rx/tracks/",   u"%u/rx/cfgs/",
                                         u"%u/rx/splash/", u"%u/rx/settings/", u"%u/rx/pred-ref-lap/"};
// The named tables have no pred-ref-lap folder, so they end at kind 4.
const char16_t* const kNamedTxTemplates[5] = {u"%u-%s/tx/", u"%u-%s/tx/tracks/", u"%u-%s/tx/cfgs/",
                                              u"%u-%s/tx/splash/", u"%u-%s/tx/settings/"};
const char16_t* const kNamedRxTemplates[5] = {u"%u-%s/rx/", u"%u-%s/rx/tracks/", u"%u-%s/rx/cfgs/",
                                              u"%u-%s/rx/splash/", u"%u-%s/rx/settings/"};

// Members are built in this order, so the mark is set only once the tree exists, and it is
// destroyed before the tree.
struct AppFoldersHolder {
  CAppFolders object{CExePathName::Instance().GetRootW()};
  FirstUseObjectMark mark{FirstUseObject::AppFolders};
};

}  // namespace

CAppFolders& CAppFolders::Instance() {
  // A local static is built once, by the first caller, even when several threads arrive together.
  static AppFoldersHolder holder;
  return holder.object;
}

// Texts are joined without adding a separator, so root has to end with '/': "/opt/app/" gives
// "/opt/app/user/ini/".
CAppFolders::CAppFolders(const std::u16string& root) : root_(root) {
  vantorFolderRel_ = u"vantor/";
  oemFolderRel_ = u"oem/";
  userFolderRel_ = u"user/";
  userIniFolderRel_ = u"user/ini/";
  tempFolderRel_ = u"temp/";
  exportToSupportFolderRel_ = u"exportToSupportVantor/";
  tempReceiveFolderRel_ = u"temp/receive/";
  tempSendFolderRel_ = u"temp/send/";
  tempImportFolderRel_ = u"temp/import/";
  tempExportFolderRel_ = u"temp/export/";
  userTracksFolderRel_ = u"user/tracks/";
  vantorTracksFolderRel_ = u"vantor_tracks/";
  vantorTracksToBeDeletedFolderRel_ = u"vantor_tracks_to_be_deleted/";
  // From here on the texts are absolute; those above leave the root out for callers that join it
  // themselves.
  vantorFolder_ = root_ + u"vantor/";
  oemFolder_ = root_ + u"oem/";
  serviceFolder_ = root_ + u"service/";
  userFolder_ = root_ + u"user/";
  userIniFolder_ = root_ + u"user/ini/";
  userDatabaseFolder_ = root_ + u"user/database/";
  etPredictionFolder_ = root_ + u"user/et_prediction/";
  profilesFolder_ = root_ + u"user/profiles/";
  profilesCurrentFolder_ = root_ + u"user/profiles-current/";
  profilesAvailableFolder_ = root_ + u"user/profiles-available/";
  userDataFolder_ = root_ + u"user/data/";
  demoFolder_ = root_ + u"user/demo/";
  predictiveRefLapFolder_ = root_ + u"user/predictive-reference-lap/";
  cloudFolder_ = root_ + u"cloud/";
  cloudSettingsFolder_ = root_ + u"cloud/settings/";
  sampleDataFolder_ = root_ + u"vantor/sample_data/";
  tempFolder_ = root_ + u"temp/";
  tempUploadsFolder_ = root_ + u"temp/uploads/";
  webUpdatesFolder_ = root_ + u"web_updates/";
  tracksUpdatesFolder_ = root_ + u"tracks_updates/";
  docsUpdatesFolder_ = root_ + u"docs_updates/";
  ecuProtsUpdatesFolder_ = root_ + u"ecuprots_updates/";
  languageFolder_ = root_ + u"language/";
  userTracksFolder_ = root_ + u"user/tracks/";
  vantorTracksFolder_ = root_ + u"vantor_tracks/";
  vantorTracksToBeDeletedFolder_ = root_ + u"vantor_tracks_to_be_deleted/";
  trackLogosFolder_ = root_ + u"temp/track_logos/";
  dataForDbFolder_ = root_ + u"user/data_for_db/";
}

CAppFolders::~CAppFolders() = default;

// Looks the device up and formats only on a miss. The returned reference stays valid while the
// cache lives, because a std::map does not move its entries when others are added.
const std::u16string& CAppFolders::FromCache(Cache& cache, uint32_t device, const char16_t* format,
                                             const std::u16string* name) {
  auto it = cache.find(device);
  if (it != cache.end()) return it->second;
  std::u16string relative;
  // The name decides the argument list, so a template with %s must come with a name and one
  // without it with null. Device 42 and name "abc" with u"%u-%s/tx/" give "42-abc/tx/".
  if (name)
    WStrFormat(relative, format, device, name->c_str());
  else
    WStrFormat(relative, format, device);
  // The relative text is placed under tempFolder_, and emplace returns the stored copy, not the
  // local one.
  return cache.emplace(device, tempFolder_ + relative).first->second;
}

const std::u16string& CAppFolders::GetDeviceTempFolder(uint32_t device) {
  return FromCache(deviceTemp_, device, u"%u/", nullptr);
}

const std::u16string& CAppFolders::GetDeviceZipUnzipFolder(uint32_t device) {
  return FromCache(deviceZipUnzip_, device, u"%u/zip-unzip/", nullptr);
}

const std::u16string& CAppFolders::GetDeviceTxFolder(uint32_t device, int32_t kind) {
  // Has to come before the indexing, since kind selects both the cache and the template; other
  // kinds get the shared empty text and leave no cache entry.
  if (kind < 0 || kind > 5) return GetEmptyWideString();
  return FromCache(deviceTx_[kind], device, kTxTemplates[kind], nullptr);
}

const std::u16string& CAppFolders::GetDeviceRxFolder(uint32_t device, int32_t kind) {
  if (kind < 0 || kind > 5) return GetEmptyWideString();
  return FromCache(deviceRx_[kind], device, kRxTemplates[kind], nullptr);
}

const std::u16string& CAppFolders::GetNamedDeviceFolder(const std::u16string& name, uint32_t device) {
  return FromCache(namedDevice_, device, u"%u-%s/", &name);
}

const std::u16string& CAppFolders::GetNamedDeviceTxFolder(const std::u16string& name, uint32_t device,
                                                          int32_t kind) {
  // One kind fewer than the unnamed folders: 5 is refused here.
  if (kind < 0 || kind > 4) return GetEmptyWideString();
  return FromCache(namedDeviceTx_[kind], device, kNamedTxTemplates[kind], &name);
}

const std::u16string& CAppFolders::GetNamedDeviceRxFolder(const std::u16string& name, uint32_t device,
                                                          int32_t kind) {
  if (kind < 0 || kind > 4) return GetEmptyWideString();
  return FromCache(namedDeviceRx_[kind], device, kNamedRxTemplates[kind], &name);
}

std::u16string CAppFolders::GetManualPageUrl(const std::u16string& page) const {
  return u"file:///" + root_ + u"Docs/Manual/html/" + page;
}
