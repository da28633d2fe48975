/*
 * Follows one link per turn until the path is no link, cannot be read, or 40 links have been
 * followed.
 */
#include "host/process/symbolic_links.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

std::string FollowSymbolicLinks(std::string path) {
  constexpr int kMaxLinks = 40;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length <= 0) return path;
    link.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    // A relative target counts from the link's own directory: /a/b holding c/d becomes /a/c/d.
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return path;
}

}  // namespace host
