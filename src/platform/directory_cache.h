// The listings of directories with their short names, kept between calls, so that looking up
// name after name in one directory of thousands of entries does not list it every time.
//
// A listing is taken again whenever the directory is not the one listed (another device or
// inode) or its modification or status-change time (in nanoseconds) changed. As a file system
// stamps times with a coarse clock, a change made just after a listing can carry the same
// times: a listing taken less than a second after the later of the two is not trusted and is
// taken again on the next call, until one is taken a second or more after the last change. (The
// status-change time also catches a directory whose modification time was set back, which a
// program can do but cannot do to the other.)
#ifndef WEBTRAWL_PLATFORM_DIRECTORY_CACHE_H_
#define WEBTRAWL_PLATFORM_DIRECTORY_CACHE_H_

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/open_table.h"

namespace webtrawl::platform {

struct DirectoryListing {
  std::vector<std::string> names;        // in directory order, "." and ".." left out
  std::vector<std::string> short_names;  // index by index (short_names.h)

  // The position of `name` among the names; names.size() when it is not there.
  std::size_t Find(const std::string& name) const;

 private:
  friend class DirectoryCache;
  // The names by their keyed hash: a slot gives a name's position + 1.
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t at = 0;  // 0: an empty slot
    bool Used() const { return at != 0; }
    std::uint64_t Hash() const { return hash; }
  };
  OpenTable<Slot> index_;
};

class DirectoryCache {
 public:
  using Clock = timespec (*)();
  // `clock` gives the time at which a listing is taken (the real time but in tests).
  explicit DirectoryCache(Clock clock);
  DirectoryCache();

  // The listing of `dir` (a POSIX path, "" for the current directory) as it is now. Null, with
  // errno set, when the directory cannot be read. The listing stays valid until the next call.
  const DirectoryListing* Listing(const std::string& dir);

  // How many listings were taken from the disk, for tests.
  std::size_t ListingsTaken() const { return listings_taken_; }

 private:
  struct Entry {
    timespec mtime = {};
    timespec ctime = {};
    timespec listed_at = {};
    DirectoryListing listing;
  };
  std::map<std::pair<dev_t, ino_t>, Entry> entries_;
  Clock clock_;
  std::size_t listings_taken_ = 0;
};

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_DIRECTORY_CACHE_H_
