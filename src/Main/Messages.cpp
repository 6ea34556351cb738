/*
 * Builds the Japanese texts for the main window's messages as plain strings; nothing here shows a
 * box or keeps state, so the calls may come in any order. The two too-large texts come from one
 * builder and differ only in the clause that names the refused action. The journal offer takes its
 * answer labels from the functions that return them, so its wording follows any change made there.
 */
#include "Messages.h"

#include <cstdint>
#include <cstdio>

#include "Bitmap.h"
#include "Utils.h"

namespace {

std::string Quoted(const std::string& Name) { return QuotedName(Name); }

std::string Size(std::int64_t Width, std::int64_t Height) {
  return std::to_string(Width) + " × " + std::to_string(Height);
}

// Value with a comma between each group of three digits: 67,108,864.
std::string Grouped(std::int64_t Value) {
  const std::string Digits = std::to_string(Value < 0 ? -Value : Value);
  std::string Text = Value < 0 ? "-" : "";
  for (std::size_t I = 0; I < Digits.size(); ++I) {
    // The comma goes in front of a digit when the digits left, itself included, are a multiple of
    // three: 67108864 gets one at I = 2 (six left) and at I = 5 (three left). I > 0 keeps a
    // six-digit number from starting with one.
    if (I > 0 && (Digits.size() - I) % 3 == 0) Text += ',';
    Text += Digits[I];
  }
  return Text;
}

std::string ScaleText(double Scale) {
  char Text[32];
  // %g drops trailing zeros, so 2.0 reads "2" and 1.5 reads "1.5".
  std::snprintf(Text, sizeof Text, "%g", Scale);
  return Text;
}

std::string TooLargeText(const std::string& Refused, std::int64_t Width, std::int64_t Height,
                         double Scale) {
  // The whole count only where it is a number one can read.
  const bool Countable = Width > 0 && Height > 0 && Width <= INT64_MAX / Height;
  // The test divides because the product itself could overflow: for sides of 4,000,000,000,
  // INT64_MAX / Height is 2,305,843,009, below Width, and the count is left out. Height > 0 is
  // tested first, so the division never meets a zero.
  const std::string Whole =
      Countable ? " (全体で " + Grouped(Width * Height) + " ピクセル)" : std::string();
  return "数式の画像が大きすぎるので" + Refused + "。\n\n倍率 " + ScaleText(Scale) + "× では " +
         Grouped(Width) + " × " + Grouped(Height) + " ピクセル" + Whole +
         "になりますが、画像は一辺 " + Grouped(TBitmap::MaxSide) + " ピクセル、全体で " +
         Grouped(TBitmap::MaxPixels) +
         " ピクセルまでです。\n\n倍率を下げるか、小さいフォントを選んでください。";
}

}  // namespace

std::string PictureTooLargeText(std::int64_t Width, std::int64_t Height, double Scale) {
  return TooLargeText("コピーしません", Width, Height, Scale);
}

std::string PictureTooLargeToSaveText(std::int64_t Width, std::int64_t Height, double Scale) {
  return TooLargeText("保存しません", Width, Height, Scale);
}

std::string NoMemoryForPictureText(std::int64_t Width, std::int64_t Height) {
  return "数式の画像 (" + Size(Width, Height) + " ピクセル) を作るメモリが足りません";
}

std::string JournalOfferText(const std::string& DataFilePath, const std::string& Folder,
                             bool DataFileChanged, int KeptAside) {
  std::string Text = "前回 Quorvel が正しく終了しなかったため、" + Quoted(DataFilePath) +
                     " に保存されていない入力内容が残っています。\n\n「" + RestoreJournalText() +
                     "」: その内容を入力欄に戻します。\n「" + KeepJournalAsideText() +
                     "」: 日付の付いたファイルとして " + Folder + " に残します。";
  if (DataFileChanged)
    Text += "\n\n" + Quoted(DataFilePath) +
            " はその後ほかのプログラムによって書き換えられています。「" + RestoreJournalText() +
            "」を選ぶと、ファイルの今の内容は日付の付いたファイルとして " + Folder +
            " に残します。";
  if (KeptAside > 0)
    Text += "\n\nほかに残っていた入力内容 " + std::to_string(KeptAside) +
            " 件は、日付の付いたファイルとして " + Folder + " に残しました。";
  return Text;
}

std::string RestoreJournalText() { return "復元する"; }

std::string KeepJournalAsideText() { return "別に保存する"; }

std::string CannotOpenFolderText(const std::string& Folder) {
  return "フォルダ " + Quoted(Folder) +
         " を開けませんでした。フォルダを開くプログラム (ファイルマネージャー) "
         "が見つからないか、エラーで終了しました。";
}

std::string StaysOpenText(const std::string& Message) {
  return Message +
         "\n\n入力内容をどこにも保存できなかったため、ウィンドウを閉じません。"
         "内容をコピーするか、ディスクに空きを作ってから、もう一度閉じてください。";
}
