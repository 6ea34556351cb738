#include "Messages.h"

#include "Bitmap.h"

namespace {

std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

std::string Size(std::int64_t Width, std::int64_t Height) {
  return std::to_string(Width) + " × " + std::to_string(Height);
}

}  // namespace

std::string CannotReadText(const std::string& FileName, const std::string& Reason) {
  return Quoted(FileName) + " を読めません: " + Reason;
}

std::string CannotWriteText(const std::string& FileName, const std::string& Reason) {
  return Quoted(FileName) + " に書き込めません: " + Reason;
}

std::string CannotMakeFolderText(const std::string& Folder, const std::string& Reason) {
  return "フォルダ " + Quoted(Folder) + " を使えません: " + Reason;
}

std::string NoHomeFolderText() { return "ホームフォルダが見つかりません"; }

std::string TextSavedToText(const std::string& FileName) {
  return "テキストは " + FileName + " に保存しました。";
}

std::string TextNotSavedText(const std::string& Reason) {
  return "テキストはほかの場所にも保存できませんでした: " + Reason;
}

std::string PictureTooLargeText(std::int64_t Width, std::int64_t Height) {
  return "数式の画像が大きすぎるのでコピーしません (" + Size(Width, Height) + " ピクセル。一辺は " +
         std::to_string(TBitmap::MaxSide) + " ピクセルまで、全体で " +
         std::to_string(TBitmap::MaxPixels) + " ピクセルまで)";
}

std::string NoMemoryForPictureText(std::int64_t Width, std::int64_t Height) {
  return "数式の画像 (" + Size(Width, Height) + " ピクセル) を作るメモリが足りません";
}
