#pragma once
#include <string>

// The next name of a numbered sequence, kept within maxLength bytes: the
// first maxLength - width bytes of the name (fewer when that cut would end
// inside a UTF-8 character), "_" and a number padded with "0" on the left to
// width - 1 digits (a longer number is not cut). The number is 1, or one more
// than the number of a name that already ends in such a suffix beyond the
// kept part: with maxLength 255 and width 4, "Name" gives "Name_001" (so does
// "Name_001"), and a 255-byte name ending in "_007" gives its first 251 bytes
// followed by "_008".
std::string NextSequenceName(const std::string& name, int maxLength, int width);
