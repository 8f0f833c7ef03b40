// The name lookups that several games build alike from the pieces of
// names.h.
#pragma once

#include "names.h"

namespace framework {

// The name of record number of a table whose records hold the number of a
// system string: that string of the list, the empty text for a number
// outside the table (which names no string).
inline const char *indexed_string(string_list &list, name_index &index, int number) {
    return list_string(list, indexed_name(index, number));
}

}  // namespace framework
