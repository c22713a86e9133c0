// Where a text's file really is. One file can be named in many ways ("n/../n/x.lorvan", a
// link, a linked folder); import and write-back compare texts by the file they name, so that
// one text never comes in twice under two spellings and no file is written twice.
#pragma once

#include <string>

namespace lorvan {

// `from` with links, "." and ".." resolved as the system resolves them. Relative names are
// taken from the current folder, as write-back opens them; where the file or its folders do
// not exist (yet), the rest of the name is normalised as written.
std::string real_path_of(const std::string& from);

}  // namespace lorvan
