// The PDF picture read back by poppler's tools: the page, the fonts, the text, the
// marks against the PNG's, and the formula kept inside.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Graph.h"
#include "Layout.h"
#include "PdfPicture.h"
#include "Picture.h"
#include "TestFolder.h"

namespace {

using ::testing::HasSubstr;

const char* const Formulas[] = {"a+b",     "(a+b)^2",   "-b+|(b^2-4*a*c)/(2*a)",
                                "a^(x/y)", "x/(y+z)=1", "aαx bab c  3.14?n 3.14x"};

// What Command prints on standard output; its exit status must be 0.
std::string Output(const std::string& Command) {
  std::string Out;
  FILE* Pipe = ::popen(Command.c_str(), "r");
  if (!Pipe) return Out;
  char Buffer[4096];
  for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
    Out.append(Buffer, Got);
  EXPECT_EQ(::pclose(Pipe), 0) << Command;
  return Out;
}

class TPdfPictureTest : public ::testing::Test {
 public:
  void SetUp() override {
    LayoutParams = TLayoutParams{};
    ASSERT_EQ(std::system("command -v pdfinfo pdffonts pdftotext pdftoppm pdftocairo >/dev/null"),
              0)
        << "the PDF tests read the PDF with poppler-utils";
  }

  // The PDF of Text written to a file of its own; its path.
  std::string Written(const std::string& Text, const TPictureStyle& Style = {},
                      const TFont& Font = {}, TRect* Box = nullptr) {
    std::string Error;
    const std::optional<std::string> Pdf =
        FormulaPdf(Text, Font, Style, TLayoutParams{}, Box, &Error);
    EXPECT_TRUE(Pdf) << Text << ": " << Error;
    const std::string Path = Folder.Path() + "/f" + std::to_string(++Files) + ".pdf";
    std::ofstream(Path, std::ios::binary) << Pdf.value_or("");
    return Path;
  }

  // The page rasterized at 96 per inch (one layout pixel a pixel at 1x).
  QImage Raster(const std::string& Pdf, bool Transparent = false) {
    const std::string Stem = Pdf + ".raster";
    Output(std::string(Transparent ? "pdftocairo -transp" : "pdftoppm") +
           " -r 96 -png -singlefile '" + Pdf + "' '" + Stem + "'");
    return QImage(QString::fromStdString(Stem + ".png"));
  }

  TTestFolder Folder;
  int Files = 0;
};

TPicture Png(const std::string& Text, const TPictureStyle& Style = {}, const TFont& Font = {}) {
  TBitmap Surface(300, 100);
  Surface.Canvas().Font = Font;
  return RenderPicture(Surface, Text, Style, TLayoutParams{});
}

// Whether some pixel within one of (X, Y) in Image is darker than Limit.
bool DarkNear(const QImage& Image, int X, int Y, int Limit) {
  for (int DY = -1; DY <= 1; ++DY) {
    for (int DX = -1; DX <= 1; ++DX) {
      const QPoint P(X + DX, Y + DY);
      if (Image.rect().contains(P) && qGray(Image.pixel(P)) < Limit) return true;
    }
  }
  return false;
}

// The shift of Moved's ink against Still's, a pixel or two either way, that leaves
// the least difference between them.
QPoint BestShift(const QImage& Still, const QImage& Moved) {
  QPoint Best;
  long Least = -1;
  for (int DY = -2; DY <= 2; ++DY) {
    for (int DX = -2; DX <= 2; ++DX) {
      long Difference = 0;
      for (int Y = 0; Y < Still.height(); ++Y) {
        for (int X = 0; X < Still.width(); ++X) {
          const QPoint At(X + DX, Y + DY);
          const int Ink = Moved.rect().contains(At) ? 255 - qGray(Moved.pixel(At)) : 0;
          Difference += std::abs(255 - qGray(Still.pixel(X, Y)) - Ink);
        }
      }
      if (Least < 0 || Difference < Least) {
        Least = Difference;
        Best = QPoint(DX, DY);
      }
    }
  }
  return Best;
}

TEST_F(TPdfPictureTest, OnePageExactlyTheBoxAtEveryScale) {
  for (const double Scale : {1.0, 2.0, 1.5, 3.25}) {
    for (const char* Text : Formulas) {
      TPictureStyle Style;
      Style.Scale = Scale;
      TRect Box;
      const std::string Pdf = Written(Text, Style, {}, &Box);
      const std::string Info = Output("pdfinfo -box '" + Pdf + "'");
      EXPECT_THAT(Info, HasSubstr("Pages:           1\n")) << Text;
      double Box4[4] = {-1, -1, -1, -1};
      ASSERT_EQ(std::sscanf(Info.c_str() + std::min(Info.find("MediaBox:"), Info.size()),
                            "MediaBox: %lf %lf %lf %lf", &Box4[0], &Box4[1], &Box4[2], &Box4[3]),
                4)
          << Info;
      EXPECT_EQ(Box4[0], 0) << Text;
      EXPECT_EQ(Box4[1], 0) << Text;
      // pdfinfo rounds to two decimals; the file holds the box to six.
      const double Width = 0.75 * Scale * RectWidth(Box), Height = 0.75 * Scale * RectHeight(Box);
      EXPECT_NEAR(Box4[2], Width, 0.0051) << Text << Scale;
      EXPECT_NEAR(Box4[3], Height, 0.0051) << Text << Scale;
      std::ifstream In(Pdf, std::ios::binary);
      const std::string Bytes{std::istreambuf_iterator<char>(In), {}};
      const std::size_t At = Bytes.find("/MediaBox [0 0 ");
      ASSERT_NE(At, std::string::npos);
      double Exact[2] = {-1, -1};
      ASSERT_EQ(std::sscanf(Bytes.c_str() + At, "/MediaBox [0 0 %lf %lf]", &Exact[0], &Exact[1]),
                2);
      EXPECT_NEAR(Exact[0], Width, 1e-6) << Text << Scale;
      EXPECT_NEAR(Exact[1], Height, 1e-6) << Text << Scale;
    }
  }
  std::string Error;
  EXPECT_EQ(FormulaPdf("(", TFont{}, TPictureStyle{}, TLayoutParams{}, nullptr, &Error),
            std::nullopt);
  EXPECT_EQ(Error, "no formula to draw");
}

TEST_F(TPdfPictureTest, TextIsTextInEmbeddedSubsetFonts) {
  TFont Mono;
  Mono.Name = "Courier New";
  Mono.Height = 17;
  for (const TFont& Font : {TFont{}, Mono}) {
    const std::string Pdf = Written("aαx bab/c+数式^2", {}, Font);
    const std::string Fonts = Output("pdffonts '" + Pdf + "'");
    // Below the two heading lines, one line a font: every one embedded.
    std::istringstream Lines(Fonts);
    std::string Line;
    int Count = 0;
    for (int I = 0; std::getline(Lines, Line); ++I) {
      if (I < 2) continue;
      ++Count;
      // name type encoding emb sub uni object ID: embedded, with a map to Unicode.
      std::istringstream Fields(Line);
      std::vector<std::string> Words{std::istream_iterator<std::string>(Fields), {}};
      ASSERT_GE(Words.size(), 6u) << Line;
      EXPECT_EQ(Words[Words.size() - 5], "yes") << Line;  // emb
      EXPECT_EQ(Words[Words.size() - 3], "yes") << Line;  // uni
    }
    EXPECT_GT(Count, 0) << Fonts;
    // A subset: the font file holds the glyphs drawn, not the whole face (IPAGothic is
    // megabytes), and its name bears a subset's tag.
    std::ifstream In(Pdf, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(In), {}};
    EXPECT_LT(Bytes.size(), 64u << 10);
    const std::size_t Name = Bytes.find("/FontName /");
    ASSERT_NE(Name, std::string::npos);
    const std::string Tag = Bytes.substr(Name + 11, 7);
    EXPECT_TRUE(
        Tag.size() == 7 && Tag[6] == '+' &&
        std::all_of(Tag.begin(), Tag.end() - 1, [](char C) { return C >= 'A' && C <= 'Z'; }))
        << Tag;
    const std::string Text = Output("pdftotext '" + Pdf + "' -");
    for (const char* Piece : {"aαx", "bab", "c", "数式", "2"})
      EXPECT_THAT(Text, HasSubstr(Piece)) << Font.Name;
  }
}

// Every mark where the PNG has it, within the antialiasing, at sizes where the
// bitmap's glyphs are the outlines' own (at 13 pixels IPAGothic has bitmap glyphs of
// its own, which differ from the outlines in shape, not in place): 24 pixels, and 13
// at twice the size.
TEST_F(TPdfPictureTest, RasterizedAt96PerInchItIsThePng) {
  TFont Gothic, Mono;
  Gothic.Name = "IPAGothic";
  Gothic.Height = 24;
  Mono.Name = "Courier New";
  Mono.Height = 17;
  TPictureStyle Twice;
  Twice.Scale = 2;
  for (const auto& [Font, Style] : {std::pair{Gothic, TPictureStyle{}},
                                    std::pair{Mono, TPictureStyle{}}, std::pair{TFont{}, Twice}}) {
    for (const char* Text : Formulas) {
      const QImage Bitmap = Png(Text, Style, Font).Image;
      const QImage Back = Raster(Written(Text, Style, Font));
      ASSERT_EQ(Back.size(), Bitmap.size()) << Text;
      int Dark = 0, PngAlone = 0, PdfAlone = 0;
      for (int Y = 0; Y < Bitmap.height(); ++Y) {
        for (int X = 0; X < Bitmap.width(); ++X) {
          if (qGray(Bitmap.pixel(X, Y)) < 96) {
            ++Dark;
            PngAlone += !DarkNear(Back, X, Y, 240);
          }
          if (qGray(Back.pixel(X, Y)) < 96) PdfAlone += !DarkNear(Bitmap, X, Y, 240);
        }
      }
      EXPECT_GT(Dark, 0) << Text;
      // And not a pixel off.
      EXPECT_EQ(BestShift(Bitmap, Back), QPoint(0, 0)) << Text << " at " << Font.Height;
      EXPECT_LE(PngAlone, Dark / 25) << Text << " at " << Font.Height;
      EXPECT_LE(PdfAlone, Dark / 25) << Text << " at " << Font.Height;
    }
  }
}

TEST_F(TPdfPictureTest, BackgroundColourAndScaleAsForSvg) {
  TPictureStyle Style;
  Style.Background = 0x2040A0;
  Style.Color = 0xFFFF00;
  QImage Back = Raster(Written("x/y", Style));
  const QImage Bitmap = Png("x/y", Style).Image;
  ASSERT_EQ(Back.size(), Bitmap.size());
  EXPECT_EQ(Back.pixel(0, 0), qRgb(0x20, 0x40, 0xA0));
  int Yellow = 0;
  for (int Y = 0; Y < Back.height(); ++Y) {
    for (int X = 0; X < Back.width(); ++X) {
      const QRgb P = Back.pixel(X, Y);
      Yellow += qRed(P) > 200 && qGreen(P) > 200 && qBlue(P) < 100;
    }
  }
  EXPECT_GT(Yellow, 0);
  // The fraction's bar keeps the pen's colour, as in the bitmap.
  const int Bar = Bitmap.height() / 2;
  bool BlackBar = false;
  for (int Y = Bar - 2; Y <= Bar + 2; ++Y)
    BlackBar |= Back.pixel(Back.width() / 2, Y) == qRgb(0, 0, 0);
  EXPECT_TRUE(BlackBar);

  Style.Background.reset();
  Back = Raster(Written("x/y", Style), true);
  EXPECT_EQ(qAlpha(Back.pixel(0, 0)), 0);

  TPictureStyle Big;
  Big.Scale = 2;
  Back = Raster(Written("x/y", Big));
  EXPECT_EQ(Back.size(), Png("x/y", Big).Image.size());
}

TEST_F(TPdfPictureTest, TheFormulaComesBack) {
  const struct {
    const char* Text;
    const char* Back;
  } Cases[] = {
      {"a+b", "a+b"},
      {"x<y&z>\"w\"'", "x<y&z>\"w\"'"},
      {"数式ｘ+𝑥", "数式ｘ+𝑥"},
      // One line without a control character.
      {"a\tb\x1b]0;t\x07\xc2\x85\xe2\x80\xa8"
       "c\r\n",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD]0;t\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "c\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a\xff+b", "a\xEF\xBF\xBD+b"},
  };
  for (const auto& Case : Cases) {
    const std::optional<std::string> Pdf =
        FormulaPdf(Case.Text, TFont{}, TPictureStyle{}, TLayoutParams{});
    if (!Pdf) continue;  // the text yields no formula: nothing to keep
    std::string Formula;
    EXPECT_EQ(PictureFormula(*Pdf, Formula), TPictureSource::Found) << Case.Text;
    EXPECT_EQ(Formula, Case.Back);
    const std::string Info = Output("pdfinfo '" + Written(Case.Text) + "'");
    EXPECT_THAT(Info, HasSubstr("Creator:         Quorvel\n"));
  }
  std::string Formula;
  EXPECT_EQ(PictureFormula("%PDF-1.4\n%%EOF\n", Formula), TPictureSource::Missing);
  EXPECT_EQ(PictureFormula("%PDF-1.4 <quorvel:formula>a", Formula), TPictureSource::Damaged);
}

}  // namespace
