/*
 * Parses minisign keys and signatures and checks a file against them. Both parsers first pass
 * their input through file_text, which undoes an outer Base64 layer, then split it with lines_of
 * and check each decoded length before copying fixed byte ranges out. verify_file takes the two
 * parsed values, compares key ids, then checks the signature over the file and last the global
 * signature over the comment. Failures come back as ErrorText.
 */
#include "shell/plugins/minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "shell/plugins/base64.h"

namespace pacewise::shell::update {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// The closing space belongs to the prefix: parse_signature cuts off exactly this length, and what
// remains is the comment text the global signature covers.
constexpr std::string_view kTrusted = "trusted comment: ";

std::string_view trim_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// The lines are views into `text`, which must outlive them; that is why the parsers keep `whole`
// in a local. Blank lines at the end are dropped, those in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(trim_line(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Text that is itself a minisign file, or the Base64 of one.
std::string file_text(std::string_view text) {
  std::string_view trimmed = trim_line(text);
  if (starts_with(trimmed, kUntrusted)) return std::string(text);
  if (auto decoded = base64_decode(trimmed); decoded && starts_with(*decoded, kUntrusted)) return *decoded;
  // Neither form was recognised, as with a bare key line; the text goes on unchanged and the
  // parser's own checks decide.
  return std::string(text);
}

bool init_sodium() {
  // sodium_init returns 0 the first time, 1 when already initialised and -1 on failure. The static
  // runs it once and keeps the outcome, so a failure is not retried.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Walks from the last byte to the first, since the id is stored least significant byte first: 01
  // 02 03 04 05 06 07 08 prints as 0807060504030201. Testing before the decrement lets the
  // unsigned index stop at 0.
  for (std::size_t i = key_id.size(); i-- > 0;) {
    out += digits[key_id[i] >> 4];
    out += digits[key_id[i] & 0xF];
  }
  return out;
}

Result<MinisignPublicKey> parse_public_key(std::string_view text) {
  const std::string whole = file_text(text);
  std::vector<std::string_view> lines = lines_of(whole);
  if (!lines.empty() && starts_with(lines.front(), kUntrusted)) lines.erase(lines.begin());
  if (lines.size() != 1) return ErrorText{"the update key is not a minisign public key"};
  auto bytes = base64_decode(lines.front());
  // 42 bytes are 2 of algorithm tag, 8 of key id and 32 of key; the copies below rely on this
  // length.
  if (!bytes || bytes->size() != 42 || bytes->compare(0, 2, "Ed") != 0)
    return ErrorText{"the update key is not a minisign Ed25519 public key"};
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

Result<MinisignSignature> parse_signature(std::string_view text) {
  const std::string whole = file_text(text);
  const std::vector<std::string_view> lines = lines_of(whole);
  if (lines.size() != 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted))
    return ErrorText{"the update signature is not a minisign signature"};
  auto bytes = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // 74 bytes are 2 of algorithm tag, 8 of key id and 64 of signature; the global signature is 64
  // bytes with no header.
  if (!bytes || bytes->size() != 74 || !global || global->size() != 64)
    return ErrorText{"the update signature is not a minisign signature"};
  MinisignSignature sig;
  // The tags differ only in the case of the second letter, so the comparison must stay
  // case-sensitive.
  if (bytes->compare(0, 2, "ED") == 0) {
    sig.prehashed = true;
  } else if (bytes->compare(0, 2, "Ed") == 0) {
    sig.prehashed = false;
  } else {
    return ErrorText{"the update signature uses an unknown algorithm"};
  }
  std::memcpy(sig.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(sig.signature.data(), bytes->data() + 10, 64);
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

Result<void> verify_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                         const std::filesystem::path& file) {
  if (!init_sodium()) return ErrorText{"the signature check cannot start (libsodium failed to initialise)"};
  // Comparing ids first gives an error that names both keys. A matching id proves nothing by
  // itself; the signature checks below decide.
  if (signature.key_id != key.key_id)
    return ErrorText{"the update is signed with key " + key_id_text(signature.key_id) +
                     ", not with the trusted key " + key_id_text(key.key_id)};

  std::ifstream in(file, std::ios::binary);
  if (!in) return ErrorText{"the downloaded update cannot be read"};
  std::vector<unsigned char> message;
  if (signature.prehashed) {
    crypto_generichash_state state;
    // No key and the full 64-byte output: the hash must be made just as the signer made it, or no
    // prehashed signature would verify.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> buffer(1 << 16);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read usually comes up short and sets the fail bit, yet its bytes still count, so
      // they are hashed before the loop tests the stream again.
      const auto n = in.gcount();
      if (n > 0)
        crypto_generichash_update(&state, reinterpret_cast<unsigned char*>(buffer.data()), std::size_t(n));
    }
    // The loop ends at the end of the file as well as on an error; only the bad bit tells a read
    // error apart.
    if (in.bad()) return ErrorText{"the downloaded update cannot be read"};
    message.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&state, message.data(), message.size());
  } else {
    // A legacy signature covers the content itself, so the whole file is held in memory here,
    // unlike the 64 KiB pieces above.
    message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return ErrorText{"the downloaded update cannot be read"};
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0)
    return ErrorText{"the update's signature does not match the downloaded file"};

  // The global signature covers the 64 signature bytes followed by the comment without its prefix,
  // which ties the comment to this very signature.
  std::vector<unsigned char> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(),
                                  signed_comment.size(), key.key.data()) != 0)
    return ErrorText{"the update's trusted comment does not match its global signature"};
  return {};
}

}  // namespace pacewise::shell::update
