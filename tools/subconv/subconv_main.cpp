// subconv [--fps N] [--input-fps N] [--codepage CP] [--input-codepage CP] IN OUT
#include <stdio.h>

#include <string>

#include "subconv.h"

int main(int argc, char** argv) {
  return RunSubconv(argc - 1, argv + 1, [](const std::string& lines) { fputs(lines.c_str(), stderr); });
}
