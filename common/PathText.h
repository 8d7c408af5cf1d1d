#pragma once
#include <windows.h>

#include <string>

// Paths are GBK text, where the second byte of a double-byte character may be 0x5C, the
// backslash: a byte-wise search would split "淺" and take its tail for a separator.

// Byte offset just past the last "\" of the text; 0 when there is none.
inline size_t AfterLastBackslash(const std::string& text) {
    size_t after = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDBCSLeadByteEx(936, static_cast<BYTE>(text[i])) && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == '\\') {
            after = i + 1;
        }
    }
    return after;
}

// Whether the text's last character is a backslash.
inline bool EndsWithBackslash(const std::string& text) {
    return !text.empty() && AfterLastBackslash(text) == text.size();
}

// A file name's part before its first ".": the whole name without one, empty when it begins with
// one. "." is never the second byte of a GBK character, so a byte search is exact.
inline std::string FirstNamePart(const std::string& name) { return name.substr(0, name.find('.')); }

// Whether two paths name the same file, as Windows takes them: case-insensitive, GBK-aware, after
// resolving "..", "." and short names, or the same file on disk when both can be opened.
bool SamePath(const std::string& a, const std::string& b);

// A key under which paths that name one file as Windows spells it (case, "..", ".", doubled
// separators) are equal, for sets of many paths. Touches no disk, so short names and links are
// not resolved: SamePath is the exact test for one pair.
std::wstring PathKey(const std::string& path);

// Whether the path is too long for the ANSI file functions the program uses (MAX_PATH counted in
// UTF-16 units with its terminating zero): such a file can be listed but not opened.
bool PathTooLongForAnsi(const std::string& path);

// The name as the n-th of its kind: "a.jpg" gives "a (2).jpg" for 2, the number going before the
// last "." (at the end of a name without one, or whose only one comes first); n below 2 gives
// the name itself.
std::string NumberedName(const std::string& name, int n);
