// patcher [-u] [-d <Software Directory>] <Software Binary>
#include <stdio.h>

#include "patcher.h"

int main(int argc, char** argv) { return zamo::patcher::RunPatcher(argc, argv, zamo::patcher::kStdioPatchIo, stdout); }
