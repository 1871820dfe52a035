// Finding a file by name as Windows finds it: without regard to letter
// case, on every platform, so that a tool on the host finds what the
// software on Windows opens, and names it as the directory does.
#pragma once

#include <string>
#include <vector>

namespace zamo {

// The regular file that `path` names, letter case aside (FoldCase), in
// `found`: the directory part of `path` as given, then the name as the
// directory holds it ("MOVIES/GOOD.BIs" finds "MOVIES/GOOD.BIS"). A file of
// exactly that name comes first; among names that fold alike, the first in
// byte order, so that the answer never depends on the directory's order.
// False when there is none (or the directory can't be listed and no file
// has the name itself).
bool FindFileIgnoringCase(const std::string& path, std::string& found);

// Every regular file that `path` names letter case aside, each as the
// directory names it after the directory part of `path` as given, in byte
// order: two where a case-sensitive directory holds "intro.bik" and
// "INTRO.BIK". Empty when there is none or the directory can't be listed.
std::vector<std::string> FindFilesIgnoringCase(const std::string& path);

}  // namespace zamo
