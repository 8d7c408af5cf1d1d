#pragma once
#include <string>

// A number typed into an edit box, read as atoi reads it (leading blanks, a sign, digits; nothing
// numeric gives 0) once full-width characters have become their ASCII forms. Values beyond the
// int range saturate instead of wrapping.
int ReadNumber(const std::string& gbkText);
// The text with its full-width forms (U+FF01..U+FF5E) and ideographic spaces turned into ASCII,
// as typed numbers are read.
std::string HalfWidthText(const std::string& gbkText);
