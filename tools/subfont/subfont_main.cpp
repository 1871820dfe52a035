// subfont --codepage CP IN.ttf OUT.ttf
#include <stdio.h>

#include <string>

#include "font_maker.h"

int main(int argc, char** argv) {
  std::string messages;
  int status = RunSubfont(argc - 1, argv + 1, messages);
  fputs(messages.c_str(), stderr);
  return status;
}
