/*
 * Implements the sink that discards weights, messages and step reports. Its one piece of state is
 * the quit flag: RequestQuit sets it, and work that opens a level afterwards learns of it through
 * stopRequested, while step reports go on answering true.
 */
#include "core/parser/progress_sink.h"

#include "foundation/process/load_state.h"

const std::u16string& CNullGestInfoWIP::GetNameWIP() {
  return GetEmptyWideString();
}

bool CNullGestInfoWIP::AttachWIP(IGestInfoWIP*) {
  return false;
}

unsigned CNullGestInfoWIP::InizioLivello(bool* stopRequested, const std::vector<int>&) {
  if (stopRequested) *stopRequested = quit_;
  return 0;
}

unsigned CNullGestInfoWIP::InizioLivello(bool* stopRequested, unsigned, int) {
  if (stopRequested) *stopRequested = quit_;
  return 0;
}

void CNullGestInfoWIP::SetPeso(unsigned, unsigned, int) {}
void CNullGestInfoWIP::FineLivello(unsigned, int) {}
bool CNullGestInfoWIP::EseguitoStepLivello(unsigned, unsigned) {
  return true;
}
void CNullGestInfoWIP::MsgWIP(const char16_t*, ...) {}
void CNullGestInfoWIP::WarningWIP(const char16_t*, ...) {}
void CNullGestInfoWIP::LogWIP(int, const char16_t*, ...) {}
int CNullGestInfoWIP::GetStatusWIP() {
  return 1;
}
bool CNullGestInfoWIP::GetStepLivello(int*, unsigned*) {
  return false;
}
void CNullGestInfoWIP::RequestQuit() {
  quit_ = true;
}

CNullGestInfoWIP& GetNullGestInfoWIP() {
  // Shared by every caller, so a quit requested by one is seen by all.
  static CNullGestInfoWIP sink;
  return sink;
}
