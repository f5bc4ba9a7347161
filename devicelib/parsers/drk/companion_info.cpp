// The companion step of other parsers: what a ".drk" file of the same name tells about the
// session, read from its header and fixed blocks only.
#include "core/parser/parser.h"
#include "foundation/fs/exe_path_name.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/session_type_names.h"
#include "parsers/drk/parser/drag_devices.h"

bool CParser::LoadCompanionInfo() {
  CTipoVeicolo vehicle;
  CDRK drk(CExePathName::Instance().GetExeFolderW(), GetWorkFolder(), &vehicle, nullptr, nullptr, -1);
  int code = 0;
  drk.ReadDrackFile(GetFilePath(), 0, 0, 0, code, &vehicle, -1);
  // A file that fails a later check (no laps, say) still has its texts; one that cannot be
  // read, of an unknown version or signature, cut short or with a wrong sum has none.
  const bool rightSignature = drk::Load<uint16_t>(drk.Header(), drk::header::kSignature) == drk::kSignature;
  if (!drk.BlocksRead() || !rightSignature) return false;
  SetRacerName(drk.RacerText());
  SetVehicleName(drk.VehicleText());
  SetChampionshipName(drk.ChampionshipText());
  SetTrackName(drk.TrackText());
  SetSessionTypeName(SessionTypeName(drk.SessionTypeCode()));
  if (IsDragDeviceCode(drk.DeviceCode()) && drk.RunCount() > 0 && drk.BodyLoaded()) {
    SetDragRunInfo(reinterpret_cast<const SDrkRunRecord*>(drk.Run(0)));
  }
  return true;
}
