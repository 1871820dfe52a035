#include "string_format.h"
