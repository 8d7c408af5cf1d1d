#pragma once
#include <windows.h>

// Every caption, message and file name of the program is GBK text: under any other ANSI code page
// (an English Windows, or Windows 11 with its UTF-8 option) it reads as garbage. When the system's
// code page is not 936, says so once, in Chinese and English, in a message that reads right
// whatever the code page, naming the setting to change. Gives whether it said so.
bool WarnIfCodePageIsNot936(UINT codePage = GetACP());
