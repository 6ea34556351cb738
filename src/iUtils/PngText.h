#pragma once

#include <string>

// Text kept inside a PNG file in an uncompressed iTXt chunk (keyword, UTF-8 text).

// Png with one iTXt chunk Keyword = Text put in front of its IEND chunk. Keyword is
// 1 to 79 Latin-1 letters. Text is written as UTF-8: a byte that starts no UTF-8
// character is written as U+FFFD. A Png without IEND is returned as it is.
std::string AddPngText(const std::string& Png, const std::string& Keyword, const std::string& Text);

enum class TPngTextResult { Found, Missing, Damaged };

// Looks for the iTXt chunk Keyword in Png. Damaged: not a PNG, a chunk cut short,
// a checksum that does not match, or the chunk compressed or malformed.
TPngTextResult FindPngText(const std::string& Png, const std::string& Keyword, std::string& Text);

// The CRC-32 of the PNG and zlib formats.
unsigned long Crc32(const std::string& Bytes, unsigned long Crc = 0);
