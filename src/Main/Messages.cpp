#include "Messages.h"

#include "Bitmap.h"

namespace {

std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

std::string Size(std::int64_t Width, std::int64_t Height) {
  return std::to_string(Width) + " × " + std::to_string(Height);
}

// "数式の画像が大きすぎるので<Refused> (...)".
std::string TooLargeText(const std::string& Refused, std::int64_t Width, std::int64_t Height) {
  return "数式の画像が大きすぎるので" + Refused + " (" + Size(Width, Height) +
         " ピクセル。一辺は " + std::to_string(TBitmap::MaxSide) + " ピクセルまで、全体で " +
         std::to_string(TBitmap::MaxPixels) + " ピクセルまで)";
}

}  // namespace

std::string PictureTooLargeText(std::int64_t Width, std::int64_t Height) {
  return TooLargeText("コピーしません", Width, Height);
}

std::string PictureTooLargeToSaveText(std::int64_t Width, std::int64_t Height) {
  return TooLargeText("保存しません", Width, Height);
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

std::string StaysOpenText(const std::string& Message) {
  return Message +
         "\n\n入力内容をどこにも保存できなかったため、ウィンドウを閉じません。"
         "内容をコピーするか、ディスクに空きを作ってから、もう一度閉じてください。";
}
