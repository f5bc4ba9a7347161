/*
 * Hands out folder texts through an interface, IAppFolders, and its one implementation here,
 * CAppFolders. Fixed folders are strings filled in by the constructor and returned by const
 * reference, so reading them costs no copy. Per-device folders are formatted at the first request
 * and kept in maps, which is why those getters are not const. After construction only the user
 * database folder can be replaced; the other fixed texts keep their values for the life of the
 * object.
 */
#pragma once
// The library's folder tree under the host program's folder (the root of CExePathName), and
// per-device folders under its temp folder. Only texts: nothing here creates a folder; each
// user creates the folder it needs with IFileSystem::CreateFolderTree before writing there.
// Folder texts are wide, use '/' and end with '/'.
#include <cstdint>
#include <map>
#include <string>

// Lets callers work against the folder set without depending on how the texts are stored. A new
// folder needs a getter here as well as a member and an override in CAppFolders.
class IAppFolders {
 public:
  virtual ~IAppFolders() = default;
  // The prefix of the absolute folders below, ending with '/' like them.
  virtual const std::u16string& GetRootFolder() const = 0;
  // The Rel getters leave the root out: GetRootFolder() + GetUserIniFolderRel() is the same text
  // as GetUserIniFolder().
  virtual const std::u16string& GetVantorFolderRel() const = 0;
  virtual const std::u16string& GetOemFolderRel() const = 0;
  virtual const std::u16string& GetUserFolderRel() const = 0;
  virtual const std::u16string& GetUserIniFolderRel() const = 0;
  virtual const std::u16string& GetTempFolderRel() const = 0;
  // Has no absolute counterpart; a caller that needs the full path puts GetRootFolder() in front.
  // The same holds for the temp receive, send, import and export folders below.
  virtual const std::u16string& GetExportToSupportFolderRel() const = 0;
  virtual const std::u16string& GetTempReceiveFolderRel() const = 0;
  virtual const std::u16string& GetTempSendFolderRel() const = 0;
  virtual const std::u16string& GetTempImportFolderRel() const = 0;
  virtual const std::u16string& GetTempExportFolderRel() const = 0;
  virtual const std::u16string& GetUserTracksFolderRel() const = 0;
  virtual const std::u16string& GetVantorTracksFolderRel() const = 0;
  virtual const std::u16string& GetVantorTracksToBeDeletedFolderRel() const = 0;
  // Absolute folders start here, each made of the root and a fixed ending.
  virtual const std::u16string& GetVantorFolder() const = 0;
  virtual const std::u16string& GetOemFolder() const = 0;
  virtual const std::u16string& GetServiceFolder() const = 0;
  virtual const std::u16string& GetUserFolder() const = 0;
  virtual const std::u16string& GetUserIniFolder() const = 0;
  virtual const std::u16string& GetUserDatabaseFolder() const = 0;
  // Replaces the text of GetUserDatabaseFolder() and nothing else: the user folder and its other
  // subfolders stay where they were. The text is used as given, so the caller supplies the closing
  // '/'.
  virtual void SetUserDatabaseFolder(const std::u16string& folder) = 0;
  virtual const std::u16string& GetEtPredictionFolder() const = 0;
  virtual const std::u16string& GetProfilesFolder() const = 0;
  // Profiles, current profiles and available profiles are three sibling folders under user/, none
  // inside another.
  virtual const std::u16string& GetProfilesCurrentFolder() const = 0;
  virtual const std::u16string& GetProfilesAvailableFolder() const = 0;
  virtual const std::u16string& GetUserDataFolder() const = 0;
  virtual const std::u16string& GetDemoFolder() const = 0;
  virtual const std::u16string& GetPredictiveRefLapFolder() const = 0;
  virtual const std::u16string& GetCloudFolder() const = 0;
  virtual const std::u16string& GetCloudSettingsFolder() const = 0;
  // Lies inside the vantor folder, not beside it.
  virtual const std::u16string& GetSampleDataFolder() const = 0;
  virtual const std::u16string& GetTempFolder() const = 0;
  // For device 42 this is "temp/42/" under the root, the parent of the zip-unzip, tx and rx
  // folders of the same device.
  virtual const std::u16string& GetDeviceTempFolder(uint32_t device) = 0;
  virtual const std::u16string& GetDeviceZipUnzipFolder(uint32_t device) = 0;
  // kind picks the folder: 0 tx itself, 1 tracks, 2 cfgs, 3 splash, 4 settings, 5 pred-ref-lap.
  // Another kind returns an empty text, so check for that before appending a file name.
  virtual const std::u16string& GetDeviceTxFolder(uint32_t device, int32_t kind) = 0;
  // Same kinds as for tx, under "rx/".
  virtual const std::u16string& GetDeviceRxFolder(uint32_t device, int32_t kind) = 0;
  // Puts the name after the number: device 42 and name "abc" give "temp/42-abc/", a different
  // folder from "temp/42/".
  virtual const std::u16string& GetNamedDeviceFolder(const std::u16string& name, uint32_t device) = 0;
  // Kinds 0 to 4 as for the unnamed tx folder; 5 returns an empty text, as there is no named
  // pred-ref-lap folder.
  virtual const std::u16string& GetNamedDeviceTxFolder(const std::u16string& name, uint32_t device,
                                                       int32_t kind) = 0;
  virtual const std::u16string& GetNamedDeviceRxFolder(const std::u16string& name, uint32_t device,
                                                       int32_t kind) = 0;
  virtual const std::u16string& GetTempUploadsFolder() const = 0;
  // The four update folders are direct children of the root, not of the temp folder, so emptying
  // temp leaves them alone.
  virtual const std::u16string& GetWebUpdatesFolder() const = 0;
  virtual const std::u16string& GetTracksUpdatesFolder() const = 0;
  virtual const std::u16string& GetDocsUpdatesFolder() const = 0;
  virtual const std::u16string& GetEcuProtsUpdatesFolder() const = 0;
  virtual const std::u16string& GetLanguageFolder() const = 0;
  // The user's tracks lie under user/, while the two vantor track folders that follow are direct
  // children of the root.
  virtual const std::u16string& GetUserTracksFolder() const = 0;
  virtual const std::u16string& GetVantorTracksFolder() const = 0;
  virtual const std::u16string& GetVantorTracksToBeDeletedFolder() const = 0;
  // Lies under temp/, so it goes when the temp folder is emptied.
  virtual const std::u16string& GetTrackLogosFolder() const = 0;
  virtual const std::u16string& GetDataForDbFolder() const = 0;
  // Returns by value, since the text is put together for each page and not stored.
  virtual std::u16string GetManualPageUrl(const std::u16string& page) const = 0;
};

// Holds each fixed text as its own string and the per-device texts in maps owned by the object.
// References returned by the getters are therefore valid only as long as the object is.
class CAppFolders : public IAppFolders {
 public:
  // The process-wide tree, made on first use from CExePathName::Instance().GetRootW().
  static CAppFolders& Instance();

  // Allows a separate tree on another root, with its own texts and caches, beside the process-wide
  // one. explicit keeps a plain string from turning into a folder tree unnoticed.
  explicit CAppFolders(const std::u16string& root);
  ~CAppFolders() override;

  const std::u16string& GetRootFolder() const override { return root_; }
  const std::u16string& GetVantorFolderRel() const override { return vantorFolderRel_; }
  const std::u16string& GetOemFolderRel() const override { return oemFolderRel_; }
  const std::u16string& GetUserFolderRel() const override { return userFolderRel_; }
  const std::u16string& GetUserIniFolderRel() const override { return userIniFolderRel_; }
  const std::u16string& GetTempFolderRel() const override { return tempFolderRel_; }
  const std::u16string& GetExportToSupportFolderRel() const override { return exportToSupportFolderRel_; }
  const std::u16string& GetTempReceiveFolderRel() const override { return tempReceiveFolderRel_; }
  const std::u16string& GetTempSendFolderRel() const override { return tempSendFolderRel_; }
  const std::u16string& GetTempImportFolderRel() const override { return tempImportFolderRel_; }
  const std::u16string& GetTempExportFolderRel() const override { return tempExportFolderRel_; }
  const std::u16string& GetUserTracksFolderRel() const override { return userTracksFolderRel_; }
  const std::u16string& GetVantorTracksFolderRel() const override { return vantorTracksFolderRel_; }
  const std::u16string& GetVantorTracksToBeDeletedFolderRel() const override {
    return vantorTracksToBeDeletedFolderRel_;
  }
  const std::u16string& GetVantorFolder() const override { return vantorFolder_; }
  const std::u16string& GetOemFolder() const override { return oemFolder_; }
  const std::u16string& GetServiceFolder() const override { return serviceFolder_; }
  const std::u16string& GetUserFolder() const override { return userFolder_; }
  const std::u16string& GetUserIniFolder() const override { return userIniFolder_; }
  const std::u16string& GetUserDatabaseFolder() const override { return userDatabaseFolder_; }
  // Assigns to the same string that GetUserDatabaseFolder() refers to, so a reference taken
  // earlier shows the new text, while a character pointer taken from it may no longer be valid.
  void SetUserDatabaseFolder(const std::u16string& folder) override { userDatabaseFolder_ = folder; }
  const std::u16string& GetEtPredictionFolder() const override { return etPredictionFolder_; }
  const std::u16string& GetProfilesFolder() const override { return profilesFolder_; }
  const std::u16string& GetProfilesCurrentFolder() const override { return profilesCurrentFolder_; }
  const std::u16string& GetProfilesAvailableFolder() const override { return profilesAvailableFolder_; }
  const std::u16string& GetUserDataFolder() const override { return userDataFolder_; }
  const std::u16string& GetDemoFolder() const override { return demoFolder_; }
  const std::u16string& GetPredictiveRefLapFolder() const override { return predictiveRefLapFolder_; }
  const std::u16string& GetCloudFolder() const override { return cloudFolder_; }
  const std::u16string& GetCloudSettingsFolder() const override { return cloudSettingsFolder_; }
  const std::u16string& GetSampleDataFolder() const override { return sampleDataFolder_; }
  const std::u16string& GetTempFolder() const override { return tempFolder_; }
  // From here to the named rx getter the calls may add a map entry, hence no const.
  const std::u16string& GetDeviceTempFolder(uint32_t device) override;
  const std::u16string& GetDeviceZipUnzipFolder(uint32_t device) override;
  const std::u16string& GetDeviceTxFolder(uint32_t device, int32_t kind) override;
  const std::u16string& GetDeviceRxFolder(uint32_t device, int32_t kind) override;
  const std::u16string& GetNamedDeviceFolder(const std::u16string& name, uint32_t device) override;
  const std::u16string& GetNamedDeviceTxFolder(const std::u16string& name, uint32_t device,
                                               int32_t kind) override;
  const std::u16string& GetNamedDeviceRxFolder(const std::u16string& name, uint32_t device,
                                               int32_t kind) override;
  const std::u16string& GetTempUploadsFolder() const override { return tempUploadsFolder_; }
  const std::u16string& GetWebUpdatesFolder() const override { return webUpdatesFolder_; }
  const std::u16string& GetTracksUpdatesFolder() const override { return tracksUpdatesFolder_; }
  const std::u16string& GetDocsUpdatesFolder() const override { return docsUpdatesFolder_; }
  const std::u16string& GetEcuProtsUpdatesFolder() const override { return ecuProtsUpdatesFolder_; }
  const std::u16string& GetLanguageFolder() const override { return languageFolder_; }
  const std::u16string& GetUserTracksFolder() const override { return userTracksFolder_; }
  const std::u16string& GetVantorTracksFolder() const override { return vantorTracksFolder_; }
  const std::u16string& GetVantorTracksToBeDeletedFolder() const override {
    return vantorTracksToBeDeletedFolder_;
  }
  const std::u16string& GetTrackLogosFolder() const override { return trackLogosFolder_; }
  const std::u16string& GetDataForDbFolder() const override { return dataForDbFolder_; }
  std::u16string GetManualPageUrl(const std::u16string& page) const override;

 private:
  // One cache per per-device template and kind; an entry, once made, never changes.
  using Cache = std::map<uint32_t, std::u16string>;
  // Shared by all per-device getters. format takes the device number and, when name is not null,
  // the name after it; the result is stored with the temp folder in front.
  const std::u16string& FromCache(Cache& cache, uint32_t device, const char16_t* format,
                                  const std::u16string* name);

  // Set before the constructor body runs, which builds all absolute texts from it. Changing it
  // later would not move them, as they are separate strings.
  std::u16string root_;
  std::u16string vantorFolderRel_;
  std::u16string oemFolderRel_;
  std::u16string userFolderRel_;
  std::u16string userIniFolderRel_;
  std::u16string tempFolderRel_;
  std::u16string exportToSupportFolderRel_;
  std::u16string tempReceiveFolderRel_;
  std::u16string tempSendFolderRel_;
  std::u16string tempImportFolderRel_;
  std::u16string tempExportFolderRel_;
  std::u16string userTracksFolderRel_;
  std::u16string vantorTracksFolderRel_;
  std::u16string vantorTracksToBeDeletedFolderRel_;
  // Absolute texts from here on.
  std::u16string vantorFolder_;
  std::u16string oemFolder_;
  std::u16string serviceFolder_;
  std::u16string userFolder_;
  std::u16string userIniFolder_;
  // The only one of these strings that is written after construction.
  std::u16string userDatabaseFolder_;
  std::u16string etPredictionFolder_;
  std::u16string profilesFolder_;
  std::u16string profilesCurrentFolder_;
  std::u16string profilesAvailableFolder_;
  std::u16string userDataFolder_;
  std::u16string demoFolder_;
  std::u16string predictiveRefLapFolder_;
  std::u16string cloudFolder_;
  std::u16string cloudSettingsFolder_;
  std::u16string sampleDataFolder_;
  // Also the prefix of each cached per-device text, so it must be filled before the first
  // per-device request.
  std::u16string tempFolder_;
  std::u16string tempUploadsFolder_;
  std::u16string webUpdatesFolder_;
  std::u16string tracksUpdatesFolder_;
  std::u16string docsUpdatesFolder_;
  std::u16string ecuProtsUpdatesFolder_;
  std::u16string languageFolder_;
  std::u16string userTracksFolder_;
  std::u16string vantorTracksFolder_;
  std::u16string vantorTracksToBeDeletedFolder_;
  std::u16string trackLogosFolder_;
  std::u16string dataForDbFolder_;
  // The array sizes are the numbers of kinds, 6 unnamed and 5 named. A new kind needs a larger
  // array here, a new template and a wider range check in the getter, all together.
  Cache deviceTemp_, deviceZipUnzip_, deviceTx_[6], deviceRx_[6], namedDevice_, namedDeviceTx_[5],
      namedDeviceRx_[5];
};
