#pragma once
// Where the host program's executable lies (the program that loaded the library, not the
// library itself), in wide and narrow forms. Folder texts use '/'; a last folder named "64" is
// dropped from the folder texts, so ".../Tool/64/run" gives the folder ".../Tool".
#include <cstdint>
#include <string>

class IExePathName {
 public:
  virtual ~IExePathName() = default;
  virtual const std::u16string& GetExePathW() const = 0;
  virtual const std::string& GetExePathA() const = 0;
  virtual std::u16string MakeRelativeW(const std::u16string& path) const = 0;
  virtual std::string MakeRelativeA(const std::string& path) const = 0;
  virtual const std::u16string& GetExeNameW() const = 0;
  virtual const std::string& GetExeNameA() const = 0;
  virtual const std::u16string& GetExeFolderW() const = 0;
  virtual const std::string& GetExeFolderA() const = 0;
  virtual const std::u16string& GetExeFolderSlashW() const = 0;
  virtual const std::string& GetExeFolderSlashA() const = 0;
  virtual void SetRootW(const std::u16string& root) = 0;
  virtual void SetRootA(const std::string& root) = 0;
  virtual const std::u16string& GetRootW() const = 0;
  virtual const std::string& GetRootA() const = 0;
};

class CExePathName : public IExePathName {
 public:
  // The process-wide instance, made on first use.
  static CExePathName& Instance();

  CExePathName();
  ~CExePathName() override;

  const std::u16string& GetExePathW() const override { return pathW_; }
  const std::string& GetExePathA() const override { return pathA_; }
  // The path relative to the folder, lower-cased; empty when the path is not inside it.
  std::u16string MakeRelativeW(const std::u16string& path) const override;
  std::string MakeRelativeA(const std::string& path) const override;
  const std::u16string& GetExeNameW() const override { return nameW_; }
  const std::string& GetExeNameA() const override { return nameA_; }
  const std::u16string& GetExeFolderW() const override { return folderW_; }
  const std::string& GetExeFolderA() const override { return folderA_; }
  const std::u16string& GetExeFolderSlashW() const override { return folderSlashW_; }
  const std::string& GetExeFolderSlashA() const override { return folderSlashA_; }
  void SetRootW(const std::u16string& root) override { rootW_ = root; }
  void SetRootA(const std::string& root) override { rootA_ = root; }
  const std::u16string& GetRootW() const override { return rootW_; }
  const std::string& GetRootA() const override { return rootA_; }

  // Fills the path texts; 0, or -1 when no buffer could be had.
  int32_t vantorGetDir();
  // Collapse "\.\" and "dir\..\" in place (backslashes only); answer the new length.
  static int32_t EliminaDotInPath(char16_t* buffer, int32_t capacity);
  static int32_t EliminaDotInPath8(char* buffer, int32_t capacity);

 private:
  std::u16string pathW_, nameW_, folderW_, folderSlashW_, rootW_;
  std::string pathA_, nameA_, folderA_, folderSlashA_, rootA_;
};
