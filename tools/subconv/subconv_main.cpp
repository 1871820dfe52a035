// subconv [--fps N] [--codepage CP] [--input-codepage CP] IN OUT
#include <string>

#include "output_file.h"
#include "subconv.h"

int main(int argc, char** argv) {
  std::string out, err;
  const int status = RunSubconv(argc - 1, argv + 1, out, err);
  return FinishTool("subconv", out, err, status);
}
