#pragma once
// Reading a text file line by line with every byte kept: a NUL byte inside a
// line is part of that line and never ends it or joins it to the next.
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zib {

// The next line of f without its line feed (a carriage return before it is
// kept); false at the end of the file.
inline bool ReadTextLine(std::FILE* f, std::string& line) {
  line.clear();
  char* buf = nullptr;
  size_t cap = 0;
  const ssize_t n = ::getline(&buf, &cap, f);
  if (n > 0) line.assign(buf, static_cast<size_t>(n));
  std::free(buf);
  if (n <= 0) return false;
  if (line.back() == '\n') line.pop_back();
  return true;
}

}  // namespace zib
