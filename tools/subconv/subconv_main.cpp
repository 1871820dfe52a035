// subconv [--fps N] [--codepage CP] [--input-codepage CP] IN OUT
#include <stdio.h>

#include <string>

#include "subconv.h"

int main(int argc, char** argv) {
  std::string messages;
  int status = RunSubconv(argc - 1, argv + 1, messages);
  fputs(messages.c_str(), stderr);
  return status;
}
