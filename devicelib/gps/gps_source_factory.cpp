/*
 * Finds a parser's GPS source by name or, for "GPS", builds one and stores it in the parser's map,
 * which owns it; callers get a plain pointer.
 */
#include "gps/gps_source_factory.h"

#include "foundation/text/encoding.h"
#include "gps/nav_sol_samples.h"
#include "gps/nav_sol_samples_double.h"

IRkGpsTrace* GetOrCreateGpsSource(CParser& parser, const std::string& name, int kind,
                                  const void* recordBase) {
  GpsSourceMap& sources = parser.GpsSources();
  // A source already there is returned whatever kind and recordBase say.
  if (auto found = sources.find(name); found != sources.end()) return found->second.get();
  if (name != "GPS") return nullptr;
  sources.erase("emptyGPS");
  std::unique_ptr<IRkGpsTrace> made;
  if (kind == 1) {
    made = std::make_unique<CNavSolSamples>(recordBase);
  } else if (kind == 100) {
    made = std::make_unique<CNavSolSamplesDouble>(recordBase);
  } else {
    return nullptr;
  }
  made->SetName(Utf8ToWStr(name));
  // Taken before the move, which leaves made null.
  IRkGpsTrace* source = made.get();
  sources[name] = std::move(made);
  return source;
}
