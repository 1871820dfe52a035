// zamocheck [-d <Software Directory>] [--json] <Software Binary>: the report
// on standard output, command-line errors on standard error, and the exit
// status of RunZamocheck.
#include <stdio.h>

#include <string>

#include "zamocheck.h"

int main(int argc, char** argv) {
  std::string out, err;
  int status = RunZamocheck(kFileZamocheckIo, argc, argv, &out, &err);
  fwrite(out.data(), 1, out.size(), stdout);
  fflush(stdout);
  fwrite(err.data(), 1, err.size(), stderr);
  return status;
}
