#include <sys/stat.h>
#include <unistd.h>

#include "platform/output_name.h"

namespace webtrawl::platform {
namespace {

// As many links as the system itself follows before it gives up (ELOOP): a name further down
// a chain cannot be opened through it.
constexpr int kMaxLinks = 40;

std::string_view LastComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsPage(std::string_view path, PageTest is_page) {
  return is_page != nullptr && is_page(LastComponent(path));
}

// The target of the link `path`; false when it cannot be read.
bool ReadLink(const std::string& path, std::string& target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

OutputRefusal OutputRefused(const std::string& path, PageTest is_page) {
  using Reason = OutputRefusal::Reason;
  if (IsPage(path, is_page)) return {Reason::kPageName, ""};
  std::string at = path;
  for (int links = 0;; ++links) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) return {};
    if (S_ISREG(st.st_mode)) return {st.st_nlink > 1 ? Reason::kHardLinks : Reason::kNone, ""};
    if (!S_ISLNK(st.st_mode) || links == kMaxLinks) return {};
    std::string target;
    if (!ReadLink(at, target) || target.empty()) return {};
    // A relative target is read from the folder of the link.
    if (target.front() != '/') target = at.substr(0, at.rfind('/') + 1) + target;
    if (IsPage(target, is_page)) return {Reason::kLinkToPage, std::move(target)};
    at = std::move(target);
  }
}

}  // namespace webtrawl::platform
