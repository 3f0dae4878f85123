#include "platform/directory_cache.h"

#include "platform/dos_time.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace webtrawl::platform {
namespace {

// Listings taken as if ten seconds after the tree was made, so that they are trusted.
timespec Later() {
  timespec t = Now();
  t.tv_sec += 10;
  return t;
}

class DirectoryCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wtXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void File(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }
  std::string ShortNameOf(const DirectoryListing& listing, const std::string& name) {
    const std::size_t at = listing.Find(name);
    return at < listing.names.size() ? listing.short_names[at] : "";
  }

  std::string dir_;
  DirectoryCache cache_{Later};
};

TEST_F(DirectoryCacheTest, KeepsAnUnchangedListingAndListsAChangedOneAgain) {
  File("long name one.html");
  // Dated back, so that the next change gives the directory another time even within the step
  // of the file system's clock.
  timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir_.c_str(), old, 0), 0);
  const DirectoryListing* listing = cache_.Listing(dir_);
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(ShortNameOf(*listing, "long name one.html"), "LONGNA~1.HTM");
  cache_.Listing(dir_);
  cache_.Listing(dir_ + "/");  // the same directory by another path
  EXPECT_EQ(cache_.ListingsTaken(), 1u);

  // A new name that sorts first takes ~1 from the old one.
  File("long name a.html");
  listing = cache_.Listing(dir_);
  EXPECT_EQ(cache_.ListingsTaken(), 2u);
  EXPECT_EQ(ShortNameOf(*listing, "long name a.html"), "LONGNA~1.HTM");
  EXPECT_EQ(ShortNameOf(*listing, "long name one.html"), "LONGNA~2.HTM");
}

// A change within the clock's step of the listing could leave the times as they were.
TEST_F(DirectoryCacheTest, DoesNotTrustAListingTakenJustAfterAChange) {
  DirectoryCache cache;
  File("a.htm");
  cache.Listing(dir_);
  const DirectoryListing* listing = cache.Listing(dir_);
  EXPECT_EQ(cache.ListingsTaken(), 2u);
  EXPECT_EQ(listing->names, std::vector<std::string>{"a.htm"});
  EXPECT_EQ(cache.Listing(dir_ + "/missing"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace webtrawl::platform
