#pragma once

#include <string>

// The texts that the data file, its journal and the rescue folder put before the
// user. File names are quoted; Reason is the system's own text.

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
// A data file that another program changed since show is not replaced at close.
std::string ChangedOnDiskText(const std::string& FileName);
// A data file that is a link another user laid, or that leads into another user's
// folder, is not written through.
std::string UnsafeLinkText(const std::string& FileName);
// The journal could be written in none of its folders: typing since the last save is
// lost in a crash. Told once.
std::string JournalNotWrittenText(const std::string& Reason);
// The reason there is no journal when the current folder's path cannot be had.
std::string NoDataFilePathText();
// A restore over a data file that another program changed: its text could not be kept
// aside, so the close will not replace it.
std::string FileTextNotKeptText(const std::string& FileName);
// The data file's rewrite in place failed: it holds its old text, unless OldTextKept
// is false.
std::string InPlaceFailedText(const std::string& FileName, const std::string& Reason,
                              bool OldTextKept);
