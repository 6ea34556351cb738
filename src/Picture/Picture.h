#pragma once

// Pictures of a formula for other programs: PNG at any scale on any background or
// none, SVG and PDF (PdfPicture.h) from the same drawing, the formula line kept
// inside each.

#include <QByteArray>
#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "Canvas.h"
#include "FileSystem.h"
#include "Layout.h"
#include "Render.h"

enum class TPictureFormat { Png, Svg, Pdf };

// "png", "svg" or "pdf"; none for anything else.
std::optional<TPictureFormat> PictureFormatNamed(const std::string& Name);
// The format of the output FileName: Forced where given; else by the suffix ".png",
// ".svg" or ".pdf" (in any case); "-", standard output, is PNG. None: any other suffix.
std::optional<TPictureFormat> OutputFormat(const std::string& FileName,
                                           std::optional<TPictureFormat> Forced);
// The file name suffix of a format, with its dot.
std::string FormatSuffix(TPictureFormat Format);

// 0xRRGGBB of "#rgb", "#rrggbb" or an SVG colour name; none for anything else,
// "transparent" included.
std::optional<std::uint32_t> ParseColour(const std::string& Text);

struct TPictureStyle {
  double Scale = 1;  // device pixels per layout pixel, MinScale to MaxScale
  std::optional<std::uint32_t> Background = 0xFFFFFF;  // 0xRRGGBB; none: transparent
  std::optional<std::uint32_t> Color;                  // the texts' colour; none: the font's
  friend bool operator==(const TPictureStyle&, const TPictureStyle&) = default;
};
constexpr double MinScale = 1;
constexpr double MaxScale = 8;
// The keyword of the PNG text chunk that keeps the formula.
constexpr const char* FormulaKeyword = "Quorvel formula";

// A layout length in device pixels at Scale, rounded half away from zero.
std::int64_t ScaledLength(std::int64_t Length, double Scale);
// Font with Style's text colour, where Style gives one.
TFont Coloured(TFont Font, const TPictureStyle& Style);
// Font as the bitmap at Scale draws it: its height scaled, at least 1.
TFont ScaledFont(TFont Font, double Scale);

struct TPicture {
  bool HasFormula = false;  // the text yields a formula
  TRect Box;                // the formula's box at 1x
  QImage Image;             // the picture; null when it failed
  std::string Error;        // why there is no picture
};

// A formula line typeset once for its pictures: parsed and measured at 1x in
// Font with Params. Every picture of it (PNG at any scale and on any
// background, SVG, PDF) draws that one layout. `LinearText`, where given, gets
// the formula's linear text from the same parse (left as it was without one).
class TTypesetLine {
 public:
  TTypesetLine(const std::string& Text, const TFont& Font, const TLayoutParams& Params,
               std::string* LinearText = nullptr);

  const std::string& Text() const { return FText; }
  const TFont& Font() const { return FFont; }
  // The formula's box at 1x; none when the text yields no formula.
  std::optional<TRect> Box() const { return FTypeset.Box(); }
  const TTypesetFormula& Typeset() const { return FTypeset; }

 private:
  std::string FText;
  TFont FFont;
  TBitmap FMeasure;  // before FTypeset, which is measured on it
  TTypesetFormula FTypeset;
};

// The picture of Line as the copy button takes it: drawn on Surface in Line's
// font, Surface first cleared to the background and grown when the picture
// would not fit, at Style's scale and colours, then its formula box copied out
// (RGB32, or ARGB32 when the background is transparent; the alpha taken from a
// second drawing on black, so antialiased edges keep their colour). With the
// default style every pixel is the copy button's. Surface's brush and font are
// as they were afterwards.
TPicture RenderPicture(TBitmap& Surface, const TTypesetLine& Line, const TPictureStyle& Style);
// The same for Text typeset in Surface's font with Params.
TPicture RenderPicture(TBitmap& Surface, const std::string& Text, const TPictureStyle& Style,
                       const TLayoutParams& Params);

// The PNG file of Image: with a resolution of 96 x Scale dpi when Scale is not 1;
// with Formula in an iTXt chunk when one is given. Without either, the bytes are
// the ones QImage writes.
QByteArray PngBytes(QImage Image, double Scale, const std::optional<std::string>& Formula);

// PngBytes on threads of its own, so that a batch of pictures is encoded on
// several cores at once: the same bytes, in any order of completion.
class TPngEncoder {
 public:
  // Workers threads, at least one; as many as the system gives, and with none
  // Encode encodes at once.
  explicit TPngEncoder(unsigned Workers);
  TPngEncoder(const TPngEncoder&) = delete;
  TPngEncoder& operator=(const TPngEncoder&) = delete;
  // Encodes what is queued, then ends the threads.
  ~TPngEncoder();
  // PngBytes(Image, Scale, Formula) once a worker is free; a failure to allocate
  // comes out of the future's get().
  std::future<QByteArray> Encode(QImage Image, double Scale, std::optional<std::string> Formula);

 private:
  void Work();
  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<std::packaged_task<QByteArray()>> FQueue;
  bool FEnding = false;
  std::vector<std::thread> FWorkers;
};

// The SVG document of Line (the widths its layout measures, each glyph where the
// bitmap at the style's scale sets it, the formula kept in <desc>), or none when
// the text yields no formula. Box gets the 1x box.
std::optional<std::string> FormulaSvg(const TTypesetLine& Line, const TPictureStyle& Style,
                                      TRect* Box = nullptr);
// The same for Text typeset in Font with Params.
std::optional<std::string> FormulaSvg(const std::string& Text, const TFont& Font,
                                      const TPictureStyle& Style, const TLayoutParams& Params,
                                      TRect* Box = nullptr);

enum class TPictureSource { Found, Missing, Damaged };
// The formula kept in the bytes of a PNG, SVG or PDF file that this program wrote,
// as KeptFormulaLine (PdfText.h) hands it on: one line without control characters.
TPictureSource PictureFormula(const std::string& Bytes, std::string& Formula);

// Files larger than this are no pictures of ours: a drop or --source reads no more.
constexpr std::size_t MaxPictureFileBytes = std::size_t{64} << 20;

// What reading the formula kept in a picture file gave.
struct TPictureFileFormula {
  TFileResult Read;                                 // the file's read; its failure when not Ok()
  std::uint64_t Size = 0;                           // the file's size when it was too large (EFBIG)
  TPictureSource Source = TPictureSource::Missing;  // once read
  std::string Formula;                              // when Found, as PictureFormula gives it
};
// The formula kept in the picture file FileName, read as ReadFileUpTo reads a file
// of at most MaxPictureFileBytes: never blocking on what is no regular file, never
// holding more than the limit, whatever the file's size says.
TPictureFileFormula ReadPictureFormula(const std::string& FileName);
