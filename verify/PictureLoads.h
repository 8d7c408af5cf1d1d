#pragma once
#include <string>

// The decodability test over a whole file already read (empty when it could not be): whether it
// is a picture of a recognised format (BMP, JPEG, PNG, ICO, CUR, GIF, PCX, told apart by its first
// 8 bytes) whose every row decodes. A truncated file is no picture, and so is one too large to
// hold in memory. The decoding itself stays at a few rows. Never throws. Any thread.
bool PictureBytesLoad(const std::string& bytes) noexcept;

// Whether a file of this size with these first bytes is worth reading for the test: a file
// whose signature is unknown, or of 2 GiB or more, is no picture whatever it holds.
bool PictureHeadKnown(const std::string& head, unsigned long long fileSize);
