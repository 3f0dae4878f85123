/*
 * Serves directory listings from memory while they can be relied on. Listing identifies the
 * directory by stat, returns the kept entry if its times still hold, and otherwise reads the
 * names, derives their short names and builds the hash index that Find searches.
 */
#include "platform/directory_cache.h"

#include <sys/stat.h>

#include "common/keyed_hash.h"
#include "platform/dos_time.h"
#include "platform/short_names.h"

namespace webtrawl::platform {
namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The later of `a` and `b`.
const timespec& Later(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec) ? a : b;
}

// Whether `later` is a second or more after `earlier`.
bool SecondApart(const timespec& earlier, const timespec& later) {
  return later.tv_sec - earlier.tv_sec > 1 ||
         (later.tv_sec - earlier.tv_sec == 1 && later.tv_nsec >= earlier.tv_nsec);
}

}  // namespace

DirectoryCache::DirectoryCache(Clock clock) : clock_(clock) {}
DirectoryCache::DirectoryCache() : DirectoryCache(Now) {}

std::size_t DirectoryListing::Find(const std::string& name) const {
  const std::uint64_t hash = KeyedHash(name);
  const Slot* slot =
      index_.Find(hash, [&](const Slot& s) { return s.hash == hash && names[s.at - 1] == name; });
  return slot == nullptr ? names.size() : slot->at - 1;
}

const DirectoryListing* DirectoryCache::Listing(const std::string& dir) {
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return nullptr;
  // A new entry has all times zero, so it fails the test of a second's distance and is never
  // returned unfilled.
  Entry& entry = entries_[{st.st_dev, st.st_ino}];
  if (SameTime(entry.mtime, st.st_mtim) && SameTime(entry.ctime, st.st_ctim) &&
      SecondApart(Later(entry.mtime, entry.ctime), entry.listed_at)) {
    return &entry.listing;
  }
  // The clock is read before the listing, so that the listing holds every change made before.
  const timespec listed_at = clock_();
  DirectoryListing listing;
  if (!ListDirectory(dir, listing.names)) {
    // Drops the entry, whether just made or from an earlier listing.
    entries_.erase({st.st_dev, st.st_ino});
    return nullptr;
  }
  ++listings_taken_;
  listing.short_names = ShortNames(listing.names);
  // Positions are stored plus 1, because 0 marks an empty slot; Find subtracts it again.
  for (std::size_t i = 0; i < listing.names.size(); ++i)
    listing.index_.Add({KeyedHash(listing.names[i]), i + 1});
  // These times were read before the listing, so a change made during it shows as a difference on
  // the next call.
  entry.mtime = st.st_mtim;
  entry.ctime = st.st_ctim;
  entry.listed_at = listed_at;
  entry.listing = std::move(listing);
  return &entry.listing;
}

}  // namespace webtrawl::platform
