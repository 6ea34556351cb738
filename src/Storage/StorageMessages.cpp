/*
 * Builds the Japanese sentences shown when the data file, its journal or a rescue copy fails. Each
 * function only joins its arguments into a fixed sentence, so the caller decides when to show it
 * and how to combine it with others. Where a Reason is given first-hand, it follows a colon.
 */
#include "StorageMessages.h"

#include "Utils.h"

std::string CannotReadText(const std::string& FileName, const std::string& Reason) {
  return QuotedName(FileName) + " を読めません: " + Reason;
}

std::string CannotWriteText(const std::string& FileName, const std::string& Reason) {
  return QuotedName(FileName) + " に書き込めません: " + Reason;
}

std::string CannotMakeFolderText(const std::string& Folder, const std::string& Reason) {
  return "フォルダ " + QuotedName(Folder) + " を使えません: " + Reason;
}

std::string NoHomeFolderText() { return "ホームフォルダが見つかりません"; }

std::string TextSavedToText(const std::string& FileName) {
  return "テキストは " + FileName + " に保存しました。";
}

std::string TextNotSavedText(const std::string& Reason) {
  return "テキストはほかの場所にも保存できませんでした: " + Reason;
}

// TTextKeeper::Save passes this to RescueText as the reason, without having tried to write the
// data file.
std::string ChangedOnDiskText(const std::string& FileName) {
  return QuotedName(FileName) +
         " は表示した後にほかのプログラムによって書き換えられたため、上書きしませんでした。";
}

std::string UnsafeLinkText(const std::string& FileName) {
  return QuotedName(FileName) +
         " は、ほかのユーザーのリンクか、ほかのユーザーのフォルダを指すリンクなので、安全のためその"
         "先には"
         "書き込みませんでした。";
}

std::string JournalNotWrittenText(const std::string& Reason) {
  // The blank line sets the cause apart from its consequence. UpdateJournal shows this once, and
  // again only if a journal write succeeds in between.
  return "入力内容の控え (ジャーナル) をどこにも書き込めません: " + Reason +
         "\n\nこのまま異常終了すると、最後に保存してからの入力内容は失われます。";
}

std::string NoDataFilePathText() { return "作業フォルダの場所を得られません"; }

// Restored appends RescueText's message directly after this one, with no separator.
std::string FileTextNotKeptText(const std::string& FileName) {
  return QuotedName(FileName) +
         " は入力内容の控えが書かれた後にほかのプログラムによって書き換えられていますが、その内容を"
         "別に保存できなかったため、閉じるときにも上書きしません。";
}

std::string InPlaceFailedText(const std::string& FileName, const std::string& Reason,
                              bool OldTextKept) {
  // The last line depends on OldTextKept: true says the old content still stands, false that it
  // could not be put back.
  return QuotedName(FileName) + " をその場で書き換えることもできませんでした: " + Reason +
         (OldTextKept ? "\nファイルは元の内容のままです。"
                      : "\nファイルを元の内容に戻せませんでした。");
}
