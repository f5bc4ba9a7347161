#pragma once
// The progress and message sink that parsers report to, and the silent sink that the
// C interface always hands them.
#include <string>
#include <vector>

class IGestInfoWIP {
 public:
  // Level number a sink answers when it refuses to open a level.
  static constexpr unsigned kRefusedLevel = ~0u;

  virtual ~IGestInfoWIP() = default;
  virtual const std::u16string& GetNameWIP() = 0;
  virtual bool AttachWIP(IGestInfoWIP* other) = 0;
  // Both forms write to *stopRequested whether the user asked the work to stop.
  virtual unsigned InizioLivello(bool* stopRequested, const std::vector<int>& stepWeights) = 0;
  virtual unsigned InizioLivello(bool* stopRequested, unsigned steps, int weightPerStep) = 0;
  virtual void SetPeso(unsigned level, unsigned step, int weight) = 0;
  virtual void FineLivello(unsigned level, int result) = 0;
  // False asks the caller to stop.
  virtual bool EseguitoStepLivello(unsigned level, unsigned step) = 0;
  virtual void MsgWIP(const char16_t* format, ...) = 0;
  virtual void WarningWIP(const char16_t* format, ...) = 0;
  virtual void LogWIP(int level, const char16_t* format, ...) = 0;
  virtual int GetStatusWIP() = 0;
  // *level holds kRefusedLevel for the innermost level on the way in.
  virtual bool GetStepLivello(int* step, unsigned* level) = 0;
  virtual void RequestQuit() = 0;
};

// Ignores everything, gives neutral answers and asks to stop only after RequestQuit.
class CNullGestInfoWIP final : public IGestInfoWIP {
 public:
  const std::u16string& GetNameWIP() override;
  bool AttachWIP(IGestInfoWIP* other) override;
  unsigned InizioLivello(bool* stopRequested, const std::vector<int>& stepWeights) override;
  unsigned InizioLivello(bool* stopRequested, unsigned steps, int weightPerStep) override;
  void SetPeso(unsigned level, unsigned step, int weight) override;
  void FineLivello(unsigned level, int result) override;
  bool EseguitoStepLivello(unsigned level, unsigned step) override;
  void MsgWIP(const char16_t* format, ...) override;
  void WarningWIP(const char16_t* format, ...) override;
  void LogWIP(int level, const char16_t* format, ...) override;
  int GetStatusWIP() override;
  bool GetStepLivello(int* step, unsigned* level) override;
  void RequestQuit() override;

 private:
  bool quit_ = false;
};

// The process-wide silent sink, made on first use.
CNullGestInfoWIP& GetNullGestInfoWIP();
