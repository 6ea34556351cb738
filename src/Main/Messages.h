#pragma once

#include <cstdint>
#include <string>

// The texts that the main window and its data file put before the user, all in
// one place. File names are quoted; Reason is the system's own text.

// Reading the data file at show failed.
std::string CannotReadText(const std::string& FileName, const std::string& Reason);
// Writing a file failed: the data file at close, a backup or a rescue copy.
std::string CannotWriteText(const std::string& FileName, const std::string& Reason);
// A folder for the user's files could not be made or used.
std::string CannotMakeFolderText(const std::string& Folder, const std::string& Reason);
// Neither $HOME nor the user database names a home folder.
std::string NoHomeFolderText();
// After a failed save at close: where the text was saved instead.
std::string TextSavedToText(const std::string& FileName);
// After a failed save at close: the rescue failed too.
std::string TextNotSavedText(const std::string& Reason);
// The copy of a formula whose picture would exceed the largest picture.
std::string PictureTooLargeText(std::int64_t Width, std::int64_t Height);
// The memory for a picture could not be had.
std::string NoMemoryForPictureText(std::int64_t Width, std::int64_t Height);
