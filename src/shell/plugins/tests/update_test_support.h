#pragma once
// The updater tests' world: key pairs and signatures made by the minisign tool, a self-signed
// certificate made by openssl, and a real HTTPS server (https_file_server.py) serving a folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/plugins/base64.h"

namespace pacewise::shell::testing {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

// Runs a program from an argument vector with stdin from /dev/null; true when it exits 0.
inline bool run_tool(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct MinisignKeyPair {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  // The public key file's text in Base64, as the update settings carry it.
  std::string settings_text() const { return base64_encode(read_file(public_file)); }
};

inline MinisignKeyPair make_key_pair(const std::filesystem::path& folder, const std::string& name) {
  MinisignKeyPair pair{folder / (name + ".pub"), folder / (name + ".key")};
  if (!run_tool({"minisign", "-G", "-W", "-f", "-p", pair.public_file, "-s", pair.secret_file}))
    throw std::runtime_error("minisign -G failed");
  return pair;
}

// Signs `file` into `file.minisig`; `legacy` makes the non-prehashed form (-l).
inline std::filesystem::path sign(const MinisignKeyPair& key, const std::filesystem::path& file, bool legacy,
                                  const std::string& trusted_comment = "timestamp:1 file:update") {
  std::vector<std::string> args{"minisign", "-S", "-s", key.secret_file, "-m", file, "-t", trusted_comment};
  if (legacy) args.push_back("-l");
  if (!run_tool(args)) throw std::runtime_error("minisign -S failed");
  return file.string() + ".minisig";
}

// A self-signed certificate for 127.0.0.1 and localhost; answers {cert, key}.
inline std::pair<std::filesystem::path, std::filesystem::path> make_certificate(
    const std::filesystem::path& folder) {
  auto cert = folder / "cert.pem", key = folder / "key.pem";
  if (!run_tool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                 "-days", "2", "-subj", "/CN=localhost", "-addext",
                 "subjectAltName=IP:127.0.0.1,DNS:localhost"}))
    throw std::runtime_error("openssl req failed");
  return {cert, key};
}

class HttpsFolderServer {
 public:
  HttpsFolderServer(const std::filesystem::path& root, const std::filesystem::path& cert,
                    const std::filesystem::path& key) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      execlp("python3", "python3", HTTPS_FILE_SERVER, root.c_str(), cert.c_str(), key.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    stdin_fd_ = to_child[1];
    std::string line;
    char c;
    while (read(from_child[0], &c, 1) == 1 && c != '\n') line += c;
    close(from_child[0]);
    if (line.empty()) throw std::runtime_error("the HTTPS test server did not start");
    port_ = std::stoi(line);
  }
  ~HttpsFolderServer() {
    close(stdin_fd_);  // the server ends when its stdin closes
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int port_ = 0;
};

}  // namespace pacewise::shell::testing
