#pragma once
#include <cstddef>
#include <functional>
#include <string>

// The files directly inside a folder, as both pages list them. Any thread.
//
// Every entry the enumeration yields is looked up again by folder + name, and skipped when that
// look-up says folder. Files are taken whatever their attributes: one whose archive bit a backup
// tool cleared has none but FILE_ATTRIBUTE_NORMAL, and is a picture the user asked for all the
// same. A name the code page cannot spell comes back from the enumeration with "?" in it: its
// second look-up fails, and the entry is skipped like a folder, so no row ever holds a path that
// cannot be opened.

//
// A file whose full path is too long for the ANSI functions (PathTooLongForAnsi) cannot be looked
// up again: it is taken by the attributes the enumeration gave, so it is listed (and fails where it
// is opened, saying why) instead of being passed over unseen.

using FolderFileVisitor = std::function<void(const std::string& folder, const std::string& name)>;

// Calls visit(folder ending in "\", name) for every such file, in the file system's order. A folder
// without its trailing backslash gets one first; the result is returned. The verification page's
// ScanFolder and the crop page's ForEachFileInFolder are this one function.
std::string ForEachFileInFolder(std::string folder, const FolderFileVisitor& visit);

// Whether an entry whose second look-up gave these attributes is listed: a file, whatever its
// attributes; not a folder, nor a name that look-up could not find.
bool IsListedFolderEntry(unsigned long lookedUpAttributes);

// The name in the folder (ending in "\"), or the first of NumberedName's "a (2).jpg",
// "a (3).jpg"... that names nothing there yet.
std::string FreeNameIn(const std::string& folder, const std::string& name);

// The bytes written whole (common/FileBytes.h's WriteNewFile) into the folder (ending in "\")
// under the name, or the first of "a (2).jpg", "a (3).jpg"... free at the moment of the write:
// two writers after one name, in this process or another, get two names, and no file is ever
// replaced. The path written, or empty when the write failed.
std::string WriteUnderFreeName(const std::string& folder, const std::string& name, const void* data, size_t size);
