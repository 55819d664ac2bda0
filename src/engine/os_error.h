// The cause of a failed file operation in a few words, from the operating system's error
// number: what a player reads in "Progress could not be saved: disk full", and what error
// messages of the stores add after the file name.
#pragma once

#include <string>

namespace engine {

// "disk full" for ENOSPC, "disk quota exceeded" for EDQUOT, otherwise the system's own text
// starting in lower case ("read-only file system", "permission denied"). 0 gives "".
std::string OsErrorReason(int error);

}  // namespace engine
