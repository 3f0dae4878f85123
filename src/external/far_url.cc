/*
 * Turns a link as written into the normalized URL by which far links are told apart and asked for.
 * The scheme and host are lowered, the fragment is split off, and an empty path becomes "/"; the
 * case of the path and query is kept, since servers may distinguish it. The result is empty for a
 * link that is not http or https, or that has no host.
 */
#include "external/far_url.h"

namespace webtrawl::external {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

std::optional<FarUrl> ParseFarUrl(std::string_view written) {
  while (!written.empty() && IsBlank(written.front())) written.remove_prefix(1);
  while (!written.empty() && IsBlank(written.back())) written.remove_suffix(1);
  std::size_t scheme = 0;
  if (StartsWithNoCase(written, "http://")) {
    scheme = 7;
  } else if (StartsWithNoCase(written, "https://")) {
    scheme = 8;
  } else {
    return std::nullopt;
  }
  for (char c : written) {
    // Blanks at the ends are already gone, so this refuses those inside. The cast keeps bytes
    // above 0x7F from comparing as negative, and they pass.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return std::nullopt;
  }
  FarUrl far;
  const std::size_t hash = written.find('#');
  std::string_view rest = written.substr(0, hash);
  // A bare "#" at the end sets has_fragment but leaves the fragment empty.
  if (hash != std::string_view::npos) {
    far.has_fragment = true;
    far.fragment = written.substr(hash + 1);
  }
  const std::size_t host_end = rest.find_first_of("/?", scheme);
  const std::string_view authority = rest.substr(
      scheme, host_end == std::string_view::npos ? std::string_view::npos : host_end - scheme);
  // Credentials in the authority are not part of the host.
  const std::size_t at = authority.rfind('@');
  const std::string_view userinfo =
      at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host.empty() || host.front() == ':') return std::nullopt;
  for (char c : host) far.host += Lower(c);
  for (std::size_t i = 0; i < scheme; ++i) far.url += Lower(rest[i]);
  far.url += userinfo;
  far.url += far.host;
  // "http://h" and "http://h/" ask for the same page.
  if (host_end == std::string_view::npos) {
    far.url += '/';
  } else {
    if (rest[host_end] == '?') far.url += '/';
    far.url += rest.substr(host_end);
  }
  return far;
}

}  // namespace webtrawl::external
