#include <unistd.h>

#include "common/console.h"

int main() {
  webtrawl::Console console(STDOUT_FILENO, STDIN_FILENO);
  console.WriteLine("WEBTRAWL");
  console.EndProgram();
}
