#pragma once

#include <cstdint>
#include <string>

#include "StorageMessages.h"

// The texts that the main window puts before the user; the storage's own are in
// StorageMessages.h. File names are quoted (QuotedName).

// The copy of a formula whose picture, Width x Height pixels at Scale, would
// exceed the largest picture: the size asked for, the limits and what to do.
std::string PictureTooLargeText(std::int64_t Width, std::int64_t Height, double Scale);
// The same for a save.
std::string PictureTooLargeToSaveText(std::int64_t Width, std::int64_t Height, double Scale);
// The memory for a picture could not be had.
std::string NoMemoryForPictureText(std::int64_t Width, std::int64_t Height);
// At start: a copy that did not close left a journal of unsaved text for the data
// file at DataFilePath; its two answers keep it in the box or in Folder. When
// DataFileChanged, another program wrote the data file since, and a restore keeps that
// text in Folder; KeptAside journals of other such copies are in Folder already.
std::string JournalOfferText(const std::string& DataFilePath, const std::string& Folder,
                             bool DataFileChanged = false, int KeptAside = 0);
std::string RestoreJournalText();
std::string KeepJournalAsideText();
// "インストールフォルダ" could not open Folder.
std::string CannotOpenFolderText(const std::string& Folder);
// Message, then that the window stays open as the text could be saved nowhere.
std::string StaysOpenText(const std::string& Message);
