#pragma once
// One content source and the shipped file it becomes: "ALLGEM.HLP.txt" gives ALLGEM.HLP, a
// DOS text; "LESSON1.TKT.bars" gives LESSON1.TKT, a bar file. The source's last extension says
// how it is converted, the name before it is the shipped name.

#include <string>
#include <string_view>

namespace contentgen {

// The shipped name of a source path (its file name without the last extension).
std::string ShippedName(std::string_view sourcePath);

// The shipped bytes of a source's text, by the source's kind. Throws ContentError.
std::string ConvertSource(std::string_view sourcePath, std::string_view text);

}  // namespace contentgen
