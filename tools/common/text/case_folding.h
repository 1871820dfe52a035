// Letter case as Windows disregards it in file names: Unicode simple case
// folding, one character for one ("Ż" and "ż", "П" and "п", "Ä" and "ä"
// fold alike; "ß" stays "ß"). From the Unicode character data, committed in
// case_folding_tables.h (generated/generate_case_folding.sh).
#pragma once

#include <string>

namespace zamo {

// The character `c` folds to; `c` itself when folding leaves it.
char32_t FoldCaseOf(char32_t c);

// `name` with each character folded. Bytes that are no UTF-8 (a host's
// name may hold any) stay as they are, so two names fold alike only where
// their UTF-8 characters do and their other bytes are the same.
std::string FoldCase(const std::string& name);

}  // namespace zamo
