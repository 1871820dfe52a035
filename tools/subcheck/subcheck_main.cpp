// subcheck [options] FILE...: the report on standard output, errors on
// standard error, and the exit status of RunSubcheck.
#include <stdio.h>

#include <string>

#include "subcheck.h"

int main(int argc, char** argv) {
  std::string out, err;
  int status = RunSubcheck(argc, argv, &out, &err);
  fwrite(out.data(), 1, out.size(), stdout);
  fflush(stdout);
  fwrite(err.data(), 1, err.size(), stderr);
  return status;
}
