#include "engine/os_error.h"

#include <cctype>
#include <cerrno>
#include <system_error>

namespace engine {

std::string OsErrorReason(int error) {
  if (error == 0) return {};
  if (error == ENOSPC) return "disk full";
#ifdef EDQUOT
  if (error == EDQUOT) return "disk quota exceeded";
#endif
  std::string text = std::generic_category().message(error);
  // "Read-only file system" reads as part of a sentence; keep acronyms ("I/O error") as they are.
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1]))) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

}  // namespace engine
