// The floor for a run of the checker: what reading its files costs and nothing more. Reads the
// names of the files, one a line, from standard input, then opens each, reads it in 16 KiB
// blocks, counts its "<" bytes and closes it, on one thread. Prints the number of files read and
// the count. A list file's "Test name" lines work too (a line that is not a file and holds a
// blank is opened without the word before it), but each then costs an open that fails first:
// timed, the floor is given the names alone.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main() {
  std::string line;
  char block[16384];
  unsigned long files = 0;
  unsigned long tags = 0;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int fd = ::open(line.c_str(), O_RDONLY);
    if (fd < 0) {
      const std::size_t blank = line.find(' ');
      if (blank == std::string::npos) continue;
      fd = ::open(line.c_str() + blank + 1, O_RDONLY);
      if (fd < 0) continue;
    }
    ++files;
    ssize_t n;
    while ((n = ::read(fd, block, sizeof block)) > 0) {
      const char* end = block + n;
      for (const char* p = block; (p = static_cast<const char*>(std::memchr(p, '<', end - p))); ++p)
        ++tags;
    }
    ::close(fd);
  }
  std::printf("%lu files, %lu tags\n", files, tags);
}
