// The option values of one run. They start at the defaults below and only the command line
// changes them, from the argument that sets them onward.
#ifndef WEBTRAWL_COMMON_OPTIONS_H_
#define WEBTRAWL_COMMON_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace webtrawl {

// The level of one optional check: 0 Miss (not made), 1 Show (reported), 2 Stop (reported, and the
// line pauses). Only "above 0" and "equals 2" are ever asked, so 3 to 127 act as Show and values
// given as 128 to 255 (held negative) act as Miss.
using CheckLevel = std::int8_t;
inline constexpr CheckLevel kMiss = 0;
inline constexpr CheckLevel kShow = 1;
inline constexpr CheckLevel kStop = 2;

// How much is written, 0 to 5; a value given as 128 to 255 is held negative.
using Volubility = std::int8_t;
inline constexpr Volubility kLowestVolubility = 0;
inline constexpr Volubility kHighestVolubility = 5;

struct Options {
  bool WaitLocalRefs = false;               // /:  the "local?" line pauses
  webtrawl::Volubility Volubility = 2;      // /Vn
  CheckLevel Check83 = kStop;               // /Ln link components longer than 8.3
  CheckLevel CheckUpperCase = kStop;        // /Cn upper-case letters in links
  CheckLevel CheckUnquoted = kShow;         // /Qn attribute values without quotes
  CheckLevel CheckUnusedName = kMiss;       // /Un NAME anchors that no link uses
  CheckLevel CheckAlreadyNotFound = kStop;  // /An only 2 matters: the line pauses
  bool LookInParam = false;                 // /P  PARAM tags are examined
  bool Html5Mode = false;                   // /M  tags read as HTML5 reads them
  // Read only under /M:
  std::vector<std::string> IndexFiles = {"index.html", "index.htm"};  // /Inames the folder's page
  std::string SiteRoot;             // /Rfolder the folder "/" names: empty or ending in "/"
  bool CleanUrls = false;           // /E  a missing name without an extension is tried with ".html"
  bool BackslashCheck = true;       // no option changes it
  std::string OptB;                 // /Btext the HREF of the working directory
  bool JobListMode = false;         // //  the job list instead of testing
  std::uint32_t SeekDepth = 65535;  // /Dn file seek depth limit, 0 to 4294967295
  std::uint32_t SeekCount = 65535;  // /Fn file seek count limit, 0 to 4294967295
  std::string BatCmd = "Test";      // /Ktext the word that begins each list-file line
  std::string BatFil = "NUL";       // /Jtext the list file
  bool CheckFarUrls = false;        // /X  far http and https URLs are checked
  std::string FarSettings;          // /Xsettings the settings of that check, comma list

  bool operator==(const Options&) const = default;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_OPTIONS_H_
