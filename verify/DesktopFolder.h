#pragma once
#include <functional>
#include <string>

// The user's desktop folder as the shell names it; empty when it cannot be determined. Any thread.
std::string DesktopFolder();

using DesktopFolderAnswer = std::function<std::string()>;
// Replaces the shell's answer until called again with an empty function (tests).
void SetDesktopFolderForTests(DesktopFolderAnswer answer);
