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
// The copy of a formula whose picture, Width x Height pixels at Scale, would
// exceed the largest picture: the size asked for, the limits and what to do.
std::string PictureTooLargeText(std::int64_t Width, std::int64_t Height, double Scale);
// The same for a save.
std::string PictureTooLargeToSaveText(std::int64_t Width, std::int64_t Height, double Scale);
// The memory for a picture could not be had.
std::string NoMemoryForPictureText(std::int64_t Width, std::int64_t Height);
// A data file that another program changed since show is not replaced at close.
std::string ChangedOnDiskText(const std::string& FileName);
// A data file that is a link another user laid, or that leads into another user's
// folder, is not written through.
std::string UnsafeLinkText(const std::string& FileName);
// At start: a copy that did not close left a journal of unsaved text for the data
// file at DataFilePath; its two answers keep it in the box or in Folder.
std::string JournalOfferText(const std::string& DataFilePath, const std::string& Folder);
std::string RestoreJournalText();
std::string KeepJournalAsideText();
// "インストールフォルダ" could not open Folder.
std::string CannotOpenFolderText(const std::string& Folder);
// Message, then that the window stays open as the text could be saved nowhere.
std::string StaysOpenText(const std::string& Message);
