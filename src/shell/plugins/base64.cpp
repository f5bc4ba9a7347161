/*
 * Converts between raw bytes and padded Base64 text, three bytes to four characters at a time.
 * Both directions pack a group into a 24-bit integer and treat a short last group separately.
 * Decoding goes through a reverse table built from the encoding alphabet at compile time, so the
 * two cannot disagree.
 */
#include "shell/plugins/base64.h"

#include <array>
#include <cstdint>

namespace pacewise::shell {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_decode_table() {
  std::array<std::int8_t, 256> table{};
  // -1 marks bytes outside the alphabet, '=' included; valid entries are 0 to 63.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  // Rounds up to whole groups, so 4 bytes give 8 characters. Prefilling with '=' means the tail
  // below writes no padding itself.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t(in[i]) << 16;
    // Two left-over bytes give three characters and one '=': "Ma" becomes "TWE=". One byte gives
    // two characters and "==".
    if (rest == 2) v |= std::uint32_t(in[i + 1]) << 8;
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') ++pad;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
  // Each '=' stands for one missing byte: "TWE=" gives 4 / 4 * 3 - 1 = 2.
  std::string out(text.size() / 4 * 3 - pad, '\0');
  char* o = out.data();
  const std::size_t full = pad ? text.size() - 4 : text.size();
  for (std::size_t i = 0; i < full; i += 4, o += 3) {
    const int a = kDecode[static_cast<unsigned char>(text[i])],
              b = kDecode[static_cast<unsigned char>(text[i + 1])],
              c = kDecode[static_cast<unsigned char>(text[i + 2])],
              d = kDecode[static_cast<unsigned char>(text[i + 3])];
    // The OR is negative as soon as one value is -1, so a single test covers all four. A '='
    // before the last group is refused here.
    if ((a | b | c | d) < 0) return std::nullopt;
    const std::uint32_t v =
        (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | std::uint32_t(d);
    o[0] = char(v >> 16);
    o[1] = char((v >> 8) & 0xff);
    o[2] = char(v & 0xff);
  }
  if (pad) {
    const std::size_t i = full;
    const int a = kDecode[static_cast<unsigned char>(text[i])],
              b = kDecode[static_cast<unsigned char>(text[i + 1])];
    // "AB=C" also counts as one pad; its '=' is looked up here, yields -1 and is refused.
    const int c = pad == 1 ? kDecode[static_cast<unsigned char>(text[i + 2])] : 0;
    if ((a | b | c) < 0) return std::nullopt;
    const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
    o[0] = char(v >> 16);
    if (pad == 1) o[1] = char((v >> 8) & 0xff);
  }
  return out;
}

}  // namespace pacewise::shell
