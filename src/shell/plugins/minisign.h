#pragma once
// Minisign public keys and signatures, and their verification with libsodium: Ed25519 over the
// file itself (legacy "Ed") or over its BLAKE2b-512 hash (prehashed "ED"), then the global
// signature over the signature and the trusted comment. Nothing about a file is trusted until
// verify_file says so.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace pacewise::shell::update {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = true;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Accepts the key file's text, that text in Base64 (as the update settings carry it) or the
// bare Base64 key line.
Result<MinisignPublicKey> parse_public_key(std::string_view text);
// Accepts the signature file's text or that text in Base64 (as update feeds carry it).
Result<MinisignSignature> parse_signature(std::string_view text);

// Success when `file` verifies against `key`; otherwise why it does not.
Result<void> verify_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                         const std::filesystem::path& file);

// Key ids as minisign prints them (upper-case hex, most significant byte first).
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

}  // namespace pacewise::shell::update
