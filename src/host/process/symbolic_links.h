#pragma once
// The file that a write of a path really changes: its symbolic links followed, so that a
// replacement is made in the target's own directory and the link stays a link.

#include <string>

namespace host {

// `path` with every link on its last component followed (the directories on the way kept as
// they are); a path that is no link, or does not exist, comes back as it is. A loop of links is
// left to fail at its first use.
std::string FollowSymbolicLinks(std::string path);

}  // namespace host
