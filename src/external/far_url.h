// Far URLs as the check takes them: which are asked at all, and the one form under which links
// that differ only in their fragment, or in the case of the scheme and host, are asked once.
#ifndef WEBTRAWL_EXTERNAL_FAR_URL_H_
#define WEBTRAWL_EXTERNAL_FAR_URL_H_

#include <optional>
#include <string>
#include <string_view>

namespace webtrawl::external {

struct FarUrl {
  std::string url;       // scheme and host in lower case, without the fragment
  std::string host;      // lower case, with ":PORT" when one is written
  std::string fragment;  // after "#", undecoded; empty when there is none
  bool has_fragment = false;
};

// The URL to ask for `written` (a link's value as the page has it, blanks around it dropped):
// only "http://" and "https://" URLs with a host are asked (the scheme in any case), so mailto:,
// tel:, javascript:, data:, ftp: and the rest give nothing. A URL holding a blank or a control
// byte inside it gives nothing either: no request could carry it.
std::optional<FarUrl> ParseFarUrl(std::string_view written);

}  // namespace webtrawl::external

#endif  // WEBTRAWL_EXTERNAL_FAR_URL_H_
