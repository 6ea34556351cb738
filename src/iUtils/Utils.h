#pragma once

#include <cstdint>
#include <string>

// Label, then Value, padded with blanks to Width bytes: Mode 0 left, 1 and 2
// centred (the odd blank after resp. before Value), 3 right; any other Mode gives
// "". A joined text of Width bytes or more is returned whole, whatever Mode is.
std::string PadText(const std::string& Label, const std::string& Value, std::int32_t Width,
                    std::uint8_t Mode);
std::string PadText(const std::string& Label, std::int32_t Value, std::int32_t Width,
                    std::uint8_t Mode);

// True for an existing folder, false for an existing file; throws
// std::runtime_error("is not path") otherwise. Never opens the path.
bool IsFolder(const std::string& Path);

// The desktop's open action for a file, folder or web address; true when accepted.
bool ShellOpen(const std::string& FileName, const std::string& Parameters);

// The program's full path, its folder (ending in "/"), and its file name
// without folder and last extension.
std::string ExeFullPath();
std::string ExeFolder();
std::string ExeBaseName();

// Bytes in KB, MB or GB with one decimal, e.g. "300.0MB".
std::string FormatByteSize(std::int64_t Bytes);
