#include "parsers/drk/companion_info.h"

#include "foundation/fs/exe_path_name.h"
#include "parsers/drk/loader/drk_file.h"
#include "parsers/drk/loader/session_type_names.h"
#include "parsers/drk/parser/drag_devices.h"

bool LoadCompanionInfo(CParser& parser) {
  CTipoVeicolo vehicle;
  CDRK drk(CExePathName::Instance().GetExeFolderW(), parser.GetWorkFolder(), &vehicle, nullptr, nullptr, -1);
  int code = 0;
  drk.ReadDrackFile(parser.GetFilePath(), 0, 0, 0, code, &vehicle, -1);
  // A file that fails a later check (no laps, say) still has its texts; one that cannot be
  // read, of an unknown version or signature, cut short or with a wrong sum has none.
  const bool rightSignature = drk::Load<uint16_t>(drk.Header(), drk::header::kSignature) == drk::kSignature;
  if (!drk.BlocksRead() || !rightSignature) return false;
  parser.SetRacerName(drk.RacerText());
  parser.SetVehicleName(drk.VehicleText());
  parser.SetChampionshipName(drk.ChampionshipText());
  parser.SetTrackName(drk.TrackText());
  parser.SetSessionTypeName(SessionTypeName(drk.SessionTypeCode()));
  if (IsDragDeviceCode(drk.DeviceCode()) && drk.RunCount() > 0 && drk.BodyLoaded()) {
    parser.SetDragRunInfo(reinterpret_cast<const SDrkRunRecord*>(drk.Run(0)));
  }
  return true;
}
