#pragma once
// Loads the device library and calls its C functions the way the desktop program does: every
// call looks its function up by name, nothing is cached, and the library is released at the end.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

class DeviceLibrary {
 public:
  explicit DeviceLibrary(std::string path) : path_(std::move(path)) {
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
  }
  ~DeviceLibrary() { Release(); }
  DeviceLibrary(const DeviceLibrary&) = delete;
  DeviceLibrary& operator=(const DeviceLibrary&) = delete;

  void Release() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }
  // Whether the file is still mapped into the process.
  static bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }

  template <typename Result, typename... Args>
  Result Call(const char* name, Args... args) const {
    void* function = dlsym(handle_, name);
    if (!function) throw std::runtime_error(std::string(name) + " not found");
    return reinterpret_cast<Result (*)(Args...)>(function)(args...);
  }

  int OpenFile(const char* path) const { return Call<int>("open_file", path); }
  int OpenFile(const std::string& path) const { return OpenFile(path.c_str()); }
  std::string LastOpenError() const { return Call<const char*>("get_last_open_error"); }
  int CloseFile(int file) const { return Call<int>("close_file_i", file); }
  int LapsCount(int file) const { return Call<int>("get_laps_count", file); }
  int Count(const char* name, int file) const { return Call<int>(name, file); }
  const char* Text(const char* name, int file, int channel) const {
    return Call<const char*>(name, file, channel);
  }
  int SamplesCount(const char* name, int file, int channel) const { return Call<int>(name, file, channel); }
  int Samples(const char* name, int file, int channel, double* times, double* values, int count) const {
    return Call<int>(name, file, channel, times, values, count);
  }

 private:
  std::string path_;
  void* handle_ = nullptr;
};
