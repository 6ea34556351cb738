// The pictures that leave the program: PNG and SVG, scales, backgrounds, the
// formula kept inside.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <chrono>
#include <future>
#include <optional>
#include <vector>

#include "GlyphCache.h"
#include "Graph.h"
#include "Layout.h"
#include "Picture.h"
#include "PngText.h"
#include "QtFont.h"
#include "Render.h"

namespace {

using ::testing::HasSubstr;

// The tests that loop over this list need every entry to be drawable, since they assert a picture
// for each one. The lone "|" is there for a radical with nothing under it.
const char* const Formulas[] = {"a+b", "(a+b)^2",  "-b+|(b^2-4*a*c)/(2*a)", "a^(x/y)", "-(a+b)",
                                "|",   "x/(y+z)=1"};

// The copy button's picture: the formula's block of a screen-sized surface.
QImage CopyButtonPicture(const std::string& Text) {
  // Window is only what the screen-sized surface is created from; the formula itself is drawn on
  // Surface.
  TBitmap Window;
  const auto Surface = CreateScreenBitmap(Window.Canvas());
  std::string Linear;
  TRect Box;
  RenderFormula(Text, Linear, Surface->Canvas(), Box);
  // RenderFormula fills in Box, so this bitmap can be sized only after the drawing.
  TBitmap Picture(RectWidth(Box), RectHeight(Box));
  CopyCanvasRect(Surface->Canvas(), Picture.Canvas(), Box, 0, 0);
  // The deep copy owns its pixels, so the result does not depend on Picture, which is destroyed on
  // return.
  return Picture.Image().copy();
}

TPicture Render(const std::string& Text, const TPictureStyle& Style = {}, const TFont& Font = {}) {
  TBitmap Surface(300, 100);
  Surface.Canvas().Font = Font;
  return RenderPicture(Surface, Text, Style, TLayoutParams{});
}

int Gray(QRgb Pixel) { return qGray(Pixel); }

// Whether some pixel within one of (X, Y) in Image is darker than Limit.
bool DarkNear(const QImage& Image, int X, int Y, int Limit) {
  for (int DY = -1; DY <= 1; ++DY) {
    for (int DX = -1; DX <= 1; ++DX) {
      const QPoint P(X + DX, Y + DY);
      // The bounds test comes first because pixel() is valid only inside the image: for X = 0 the
      // loop also visits column -1.
      if (Image.rect().contains(P) && Gray(Image.pixel(P)) < Limit) return true;
    }
  }
  return false;
}

// A text of an SVG as a reader places it: each glyph cluster at its x.
struct TSvgText {
  double X = 0;
  bool Fitted = false;  // stretched to a width (textLength)
  std::vector<std::pair<double, QString>> Clusters;
  QString Text() const {
    QString All;
    for (const auto& Cluster : Clusters) All += Cluster.second;
    return All;
  }
};

std::vector<TSvgText> SvgTexts(const std::string& Svg) {
  std::vector<TSvgText> Texts;
  QXmlStreamReader Reader(QByteArray::fromStdString(Svg));
  bool InText = false;
  while (!Reader.atEnd()) {
    Reader.readNext();
    if (Reader.isStartElement() && Reader.name() == u"text") {
      InText = true;
      TSvgText& Text = Texts.emplace_back();
      Text.X = Reader.attributes().value("x").toDouble();
      Text.Fitted = Reader.attributes().hasAttribute("textLength");
    } else if (Reader.isEndElement() && Reader.name() == u"text") {
      InText = false;
    } else if (InText && Reader.isStartElement() && Reader.name() == u"tspan") {
      const double X = Reader.attributes().value("x").toDouble();
      Texts.back().Clusters.emplace_back(X, Reader.readElementText());
    } else if (InText && Reader.isCharacters()) {
      Texts.back().Clusters.emplace_back(Texts.back().X, Reader.text().toString());
    }
  }
  EXPECT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  return Texts;
}

// Where the bitmap's glyph runs set each glyph of Text, from its left end: the runs its
// canvas draws, shaped in the canvas's font.
std::vector<double> DrawnGlyphs(const QString& Text, const TFont& Font) {
  TGlyphCache Glyphs;
  Glyphs.Reset(ToQFont(Font));
  std::vector<double> Xs;
  for (const QGlyphRun& Run : Glyphs.Shape(Text.toStdString()).Runs)
    for (const QPointF& Position : Run.positions()) Xs.push_back(Position.x());
  return Xs;
}

class TPictureTest : public ::testing::Test {
 public:
  // LayoutParams is shared by the whole program, so it goes back to its defaults before each test
  // and no test depends on the one that ran before.
  void SetUp() override { LayoutParams = TLayoutParams{}; }
};

TEST_F(TPictureTest, DefaultStyleIsTheCopyButtonsPicture) {
  for (const char* Text : Formulas) {
    const TPicture Picture = Render(Text);
    ASSERT_TRUE(Picture.HasFormula) << Text;
    // QImage equality compares the format as well as the pixels, hence the conversion to RGB32.
    EXPECT_EQ(Picture.Image.convertToFormat(QImage::Format_RGB32), CopyButtonPicture(Text)) << Text;
    // Without a scale or a formula the PNG is the one QImage writes.
    QByteArray Plain;
    QBuffer Buffer(&Plain);
    Buffer.open(QIODevice::WriteOnly);
    Picture.Image.save(&Buffer, "PNG");
    EXPECT_EQ(PngBytes(Picture.Image, 1, std::nullopt), Plain) << Text;
  }
  // An unfinished formula is reported by the flag and the error text together.
  EXPECT_FALSE(Render("(").HasFormula);
  EXPECT_EQ(Render("(").Error, "no formula to draw");
}

TEST_F(TPictureTest, SvgReadBackMatchesThePng) {
  // Faces drawn from their outlines at these sizes (at 13 pixels IPAGothic has
  // bitmap glyphs of its own, which an SVG reader does not use).
  TFont Gothic, Mono;
  Gothic.Name = "IPAGothic";
  Gothic.Height = 24;
  Mono.Name = "Courier New";
  Mono.Height = 17;
  for (const TFont& Font : {Gothic, Mono}) {
    for (const char* Text : Formulas) {
      const QImage Png = Render(Text, {}, Font).Image;
      const std::optional<std::string> Svg =
          FormulaSvg(Text, Font, TPictureStyle{}, TLayoutParams{});
      ASSERT_TRUE(Svg) << Text;
      QSvgRenderer Reader(QByteArray::fromStdString(*Svg));
      ASSERT_TRUE(Reader.isValid()) << Text;
      EXPECT_EQ(Reader.defaultSize(), Png.size()) << Text;
      QImage Back(Png.size(), QImage::Format_RGB32);
      Back.fill(Qt::white);
      {
        QPainter Painter(&Back);
        Reader.render(&Painter);
      }
      // Every mark in place, within the antialiasing: a dark pixel of one has a
      // darkish pixel next to it in the other, but for the odd pixel at the end
      // of a glyph's diagonal stroke, where the two hint alike but not the same.
      int Dark = 0, PngAlone = 0, SvgAlone = 0;
      for (int Y = 0; Y < Png.height(); ++Y) {
        for (int X = 0; X < Png.width(); ++X) {
          if (Gray(Png.pixel(X, Y)) < 96) {
            ++Dark;
            PngAlone += !DarkNear(Back, X, Y, 240);
          }
          if (Gray(Back.pixel(X, Y)) < 96) SvgAlone += !DarkNear(Png, X, Y, 240);
        }
      }
      EXPECT_LE(PngAlone, Dark / 25) << Text << " at " << Font.Height;
      EXPECT_LE(SvgAlone, Dark / 25) << Text << " at " << Font.Height;
      EXPECT_GT(Dark, 0) << Text;
    }
  }
}

// The bitmap's glyphs advance by whole pixels (at 13 pixels IPAGothic's own
// bitmap strikes), a reader's outlines by other widths: each glyph cluster of the
// SVG stands where the picture draws its glyph, and is not stretched again.
TEST_F(TPictureTest, SvgGlyphsStandWhereThePictureHasThem) {
  const char* const Lines[] = {"aαx bab c  3.14?n 3.14x", "aαx bab/c  3.14?n+3.14x^2",
                               "数式の長い名前ABCabc+ｘｙｚ123/(ΣΩ1 2 3 4)",
                               "W𝑥iWi mm ll/ii+\u00e9t\u00e9x"};
  std::vector<TFont> Fonts;
  for (const std::int32_t Height : {13, 8, 11, 16, 20, 24, 31}) {
    TFont Font;
    Font.Height = Height;
    Fonts.push_back(Font);
  }
  TFont Bold, Mono;
  Bold.Bold = true;
  Mono.Name = "Courier New";
  Mono.Height = 17;
  Fonts.push_back(Bold);
  Fonts.push_back(Mono);
  // At a scale the picture draws each text from its scaled place in the font of the
  // scaled height.
  for (const double Scale : {1.0, 2.0, 3.0}) {
    TPictureStyle Style;
    Style.Scale = Scale;
    for (const TFont& Font : Fonts) {
      for (const char* Line : Lines) {
        TRect Box;
        const std::optional<std::string> Svg = FormulaSvg(Line, Font, Style, TLayoutParams{}, &Box);
        ASSERT_TRUE(Svg) << Line;
        const QImage Png = Render(Line, Style, Font).Image;
        EXPECT_EQ(QSvgRenderer(QByteArray::fromStdString(*Svg)).defaultSize(), Png.size());
        int Long = 0;
        for (const TSvgText& Text : SvgTexts(*Svg)) {
          const std::vector<double> Drawn = DrawnGlyphs(Text.Text(), ScaledFont(Font, Scale));
          ASSERT_EQ(Drawn.size(), Text.Clusters.size()) << Text.Text().toStdString();
          if (Text.Clusters.size() < 2) continue;
          ++Long;
          EXPECT_FALSE(Text.Fitted) << Text.Text().toStdString();
          const double Left = static_cast<double>(ScaledLength(std::lround(Text.X), Scale));
          for (std::size_t I = 0; I < Drawn.size(); ++I) {
            EXPECT_NEAR(Text.Clusters[I].first * Scale, Left + Drawn[I], 0.5)
                << Line << " at " << Font.Height << " x " << Scale << ": "
                << Text.Clusters[I].second.toStdString();
          }
        }
        EXPECT_GT(Long, 0) << Line;
      }
    }
  }
  // A single glyph keeps the bitmap's advance as its width.
  EXPECT_THAT(*FormulaSvg("x", TFont{}, TPictureStyle{}, TLayoutParams{}),
              HasSubstr("textLength=\"7\" lengthAdjust=\"spacingAndGlyphs\""));
}

TEST_F(TPictureTest, SvgIsStandaloneAndKeepsItsStyle) {
  TPictureStyle Style;
  Style.Scale = 2;
  Style.Color = 0xC03030;
  TRect Box;
  const std::string Svg = *FormulaSvg("a/b", TFont{}, Style, TLayoutParams{}, &Box);
  EXPECT_THAT(Svg, HasSubstr("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\""));
  EXPECT_THAT(Svg, HasSubstr("width=\"" + std::to_string(2 * RectWidth(Box)) + "\" height=\"" +
                             std::to_string(2 * RectHeight(Box)) + "\" viewBox=\"0 0 " +
                             std::to_string(RectWidth(Box)) + " " +
                             std::to_string(RectHeight(Box)) + "\""));
  EXPECT_THAT(Svg, HasSubstr("fill=\"#c03030\">a</text>"));
  EXPECT_THAT(Svg, HasSubstr("font-family=\"'IPAGothic'"));
  EXPECT_THAT(Svg, HasSubstr("stroke=\"#000000\""));  // lines keep the pen's colour
  EXPECT_EQ(FormulaSvg("(", TFont{}, Style, TLayoutParams{}), std::nullopt);
}

TEST_F(TPictureTest, ScaledPictureIsTheLayoutScaled) {
  const TPicture One = Render("|x");
  for (const int Scale : {2, 3}) {
    TPictureStyle Style;
    Style.Scale = Scale;
    const TPicture Big = Render("|x", Style);
    ASSERT_FALSE(Big.Image.isNull()) << Big.Error;
    // The box stays in layout units at every scale; only the image grows.
    EXPECT_EQ(Big.Box, One.Box);
    EXPECT_EQ(Big.Image.size(), One.Image.size() * Scale);
    // The radical's stroke (x = 5) and overbar (y = 0), Scale pixels thick.
    const int H = One.Image.height() * Scale;
    // A layout column x covers the image columns x * Scale to x * Scale + Scale - 1. At scale 3
    // the stroke fills columns 15 to 17, and column 18 must be white.
    for (int Y = 0; Y < H; ++Y) {
      for (int K = 0; K < Scale; ++K)
        EXPECT_EQ(Big.Image.pixel(5 * Scale + K, Y), 0xFF000000u) << Y;
      // The row is squeezed into the middle half of the height, clear of the overbar at the top:
      // with H = 40, Y from 0 to 39 tests rows 10 to 29.
      EXPECT_EQ(Big.Image.pixel(5 * Scale + Scale, Y / 2 + H / 4), 0xFFFFFFFFu);
    }
    // The last column shows the overbar's thickness: rows 0 to Scale - 1 are black and row Scale
    // is white again.
    for (int K = 0; K < Scale; ++K) {
      EXPECT_EQ(Big.Image.pixel(Big.Image.width() - 1, K), 0xFF000000u);
    }
    EXPECT_EQ(Big.Image.pixel(Big.Image.width() - 1, Scale), 0xFFFFFFFFu);
  }
  TPictureStyle Half;
  // A fractional scale rounds each side to the nearest pixel, halves upwards: a width of 13
  // becomes 19.5 and so 20.
  Half.Scale = 1.5;
  EXPECT_EQ(Render("|x", Half).Image.size(),
            QSize(static_cast<int>(std::lround(One.Image.width() * 1.5)),
                  static_cast<int>(std::lround(One.Image.height() * 1.5))));
}

// A surface too small for the picture is grown and drawn on again: the same picture
// as on one large enough, on every background.
TEST_F(TPictureTest, AGrownSurfaceGivesTheSamePicture) {
  for (const double Scale : {1.0, 2.0, 1.5}) {
    for (const bool Transparent : {false, true}) {
      TPictureStyle Style;
      Style.Scale = Scale;
      if (Transparent) Style.Background.reset();
      for (const char* Text : {"(a+b)/(c-d)^2+|x", "-b+|(b^2-4*a*c)/(2*a)"}) {
        TBitmap Small(1, 1), Large(2000, 500);
        const TPicture Grown = RenderPicture(Small, Text, Style, TLayoutParams{});
        const TPicture Fitting = RenderPicture(Large, Text, Style, TLayoutParams{});
        ASSERT_FALSE(Fitting.Image.isNull()) << Fitting.Error;
        EXPECT_TRUE(Grown.Image == Fitting.Image) << Text << " at " << Scale;
        // The surface keeps its own style.
        EXPECT_EQ(Small.Canvas().Font, TFont{}) << Text << " at " << Scale;
        EXPECT_EQ(Small.Canvas().PenWidth, 1) << Text << " at " << Scale;
        EXPECT_EQ(Small.Canvas().BrushColor, 0xFFFFFFu) << Text << " at " << Scale;
      }
    }
  }
}

// A line typeset once gives, picture after picture, the pictures that typesetting
// it for each gives, in the parameters it was typeset with.
TEST_F(TPictureTest, ALineTypesetOnceServesEveryPicture) {
  const TLayoutParams Params{20, 9, 3, 7, 5, 2, 4, 6};
  TPictureStyle Transparent, Scaled;
  Transparent.Background.reset();
  Scaled.Scale = 2;
  for (const char* Text : {"(a+b)/(c-d)^2+|x", "x+1=-b", "("}) {
    const TTypesetLine Line(Text, TFont{}, Params);
    TBitmap Surface(300, 100);
    for (const TPictureStyle& Style : {TPictureStyle{}, Transparent, Scaled, TPictureStyle{}}) {
      TBitmap Alone(300, 100);
      const TPicture Once = RenderPicture(Surface, Line, Style);
      const TPicture Each = RenderPicture(Alone, Text, Style, Params);
      EXPECT_EQ(Once.HasFormula, Each.HasFormula) << Text;
      EXPECT_TRUE(Once.Image == Each.Image) << Text;
      EXPECT_EQ(FormulaSvg(Line, Style), FormulaSvg(Text, TFont{}, Style, Params)) << Text;
    }
    if (Line.Box()) {
      EXPECT_FALSE(RenderPicture(Surface, Line, {}).Image == Render(Text).Image) << Text;
    }
  }
}

TEST_F(TPictureTest, TheSizeLimitHoldsAtTheScale) {
  std::string Wide = "a";
  for (int I = 0; I < 600; ++I) Wide += "+a";
  TPictureStyle Style;
  Style.Scale = 8;
  const TPicture Picture = Render(Wide, Style);
  EXPECT_TRUE(Picture.Image.isNull());
  EXPECT_THAT(Picture.Error, HasSubstr("the picture is too large ("));
  // The same formula fits at scale 1, so the limit is on the scaled size and not on the text.
  EXPECT_FALSE(Render(Wide).Image.isNull());
}

TEST_F(TPictureTest, TransparentPictureHasCleanEdges) {
  for (const std::uint32_t Colour : {0x000000u, 0xC03030u}) {
    TPictureStyle Style;
    Style.Background.reset();
    Style.Color = Colour;
    const QImage Clear = Render("(a+b)/x", Style).Image;
    Style.Background = 0xFFFFFF;
    const QImage OnWhite = Render("(a+b)/x", Style).Image;
    ASSERT_EQ(Clear.size(), OnWhite.size());
    EXPECT_TRUE(Clear.hasAlphaChannel());
    int Partial = 0;
    for (int Y = 0; Y < Clear.height(); ++Y) {
      for (int X = 0; X < Clear.width(); ++X) {
        const QRgb P = Clear.pixel(X, Y), W = OnWhite.pixel(X, Y);
        const int A = qAlpha(P);
        // Over white it is the opaque picture again.
        for (const int Shift : {16, 8, 0}) {
          // Ordinary blending over white, with 127 added to round to the nearest value. Black at A
          // = 128 gives (0 + 255 * 127 + 127) / 255 = 127.
          const int Over = ((P >> Shift & 0xFF) * A + 255 * (255 - A) + 127) / 255;
          EXPECT_NEAR(Over, int(W >> Shift & 0xFF), 3) << X << "," << Y;
        }
        // A fully clear pixel has no colour worth checking, but it has already been checked as
        // white above.
        if (A == 0) continue;
        if (A < 255) ++Partial;
        // No white fringe: a half-covered text pixel keeps the text's colour.
        if (A >= 64 && W != 0xFF000000u) {
          // Faint pixels are left out because their colour is imprecise in 8 bits. Pixels that are
          // black on white are left out because lines keep the pen's colour, so the fraction bar
          // is black even when the text is red.
          EXPECT_NEAR(qRed(P), (Colour >> 16) & 0xFF, 24) << X << "," << Y;
          EXPECT_NEAR(qGreen(P), (Colour >> 8) & 0xFF, 24) << X << "," << Y;
        }
      }
    }
    EXPECT_GT(Partial, 0);  // antialiased texts
    EXPECT_EQ(qAlpha(Clear.pixel(0, Clear.height() - 1)), 0);
  }
}

TEST_F(TPictureTest, ResolutionAndFormulaInsideThePng) {
  const QImage Image = Render("a/b").Image;
  for (const double Scale : {2.0, 3.0}) {
    QImage Back;
    ASSERT_TRUE(Back.loadFromData(PngBytes(Image, Scale, std::nullopt), "PNG"));
    EXPECT_EQ(Back.dotsPerMeterX(), std::lround(96 * Scale / 0.0254));
    EXPECT_EQ(Back.dotsPerMeterY(), std::lround(96 * Scale / 0.0254));
  }
  for (const std::string Formula : {"a/b",
                                    "\xE2\x88\x9A"
                                    "x+\xCE\xB1",
                                    ""}) {
    const QByteArray Png = PngBytes(Image, 1, Formula);
    std::string Back;
    EXPECT_EQ(PictureFormula(Png.toStdString(), Back), TPictureSource::Found);
    EXPECT_EQ(Back, Formula);
    QImage Read;
    EXPECT_TRUE(Read.loadFromData(Png, "PNG"));  // still a PNG for everyone else
    EXPECT_EQ(Read.text(FormulaKeyword), QString::fromStdString(Formula));
  }
  std::string Back;
  EXPECT_EQ(PictureFormula(PngBytes(Image, 1, std::nullopt).toStdString(), Back),
            TPictureSource::Missing);
  const std::string Svg = *FormulaSvg("x<y&z", TFont{}, TPictureStyle{}, TLayoutParams{});
  EXPECT_EQ(PictureFormula(Svg, Back), TPictureSource::Found);
  EXPECT_EQ(Back, "x<y&z");
  EXPECT_EQ(PictureFormula("<svg xmlns=\"http://www.w3.org/2000/svg\"/>", Back),
            TPictureSource::Missing);
  EXPECT_EQ(PictureFormula("GIF89a", Back), TPictureSource::Damaged);
  // A hostile picture's formula comes back as one line without control characters.
  const std::string R = "\xEF\xBF\xBD";
  const std::string Hostile =
      "a\x1b]0;t\x07\tb\xe2\x80\xa8"
      "c";
  const std::string Clean = "a" + R + "]0;t" + R + R + "b" + R + "c";
  EXPECT_EQ(PictureFormula(
                AddPngText(PngBytes(Image, 1, std::nullopt).toStdString(), FormulaKeyword, Hostile),
                Back),
            TPictureSource::Found);
  EXPECT_EQ(Back, Clean);
  EXPECT_EQ(PictureFormula("<svg><desc id=\"quorvel-formula\">a&#9;&#x1b;b</desc></svg>", Back),
            TPictureSource::Damaged);  // the SVG reader takes only the references it writes
  EXPECT_EQ(PictureFormula("<svg><desc id=\"quorvel-formula\">a&#9;\x1b"
                           "b\xc2\x85</desc></svg>",
                           Back),
            TPictureSource::Found);
  EXPECT_EQ(Back, "a" + R + R + "b" + R);
}

// Many pictures encoded at once on several threads: each future holds the bytes
// PngBytes gives for its own picture.
TEST_F(TPictureTest, TheEncoderThreadsGiveEachPictureItsOwnBytes) {
  struct TCase {
    QImage Image;
    double Scale;
    std::optional<std::string> Formula;
  };
  std::vector<TCase> Cases;
  for (int Round = 0; Round < 6; ++Round) {
    for (const char* Text : Formulas) {
      // Six rounds are enough to pair both scales with and without a formula: round 0 is 2.5 with
      // one, 1 is 1.0 without, 2 is 2.5 without and 3 is 1.0 with.
      Cases.push_back({Render(Text).Image, Round % 2 ? 1.0 : 2.5,
                       Round % 3 ? std::nullopt : std::optional<std::string>(Text)});
    }
  }
  std::vector<std::future<QByteArray>> Encoded;
  {
    TPngEncoder Encoder(3);
    for (const TCase& Case : Cases)
      Encoded.push_back(Encoder.Encode(Case.Image, Case.Scale, Case.Formula));
  }  // the queue is encoded before the threads end
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    // A wait of zero seconds only asks for the state: the encoder is gone by now, so a future that
    // is not ready would never become so.
    ASSERT_EQ(Encoded[I].wait_for(std::chrono::seconds(0)), std::future_status::ready) << I;
    EXPECT_EQ(Encoded[I].get(), PngBytes(Cases[I].Image, Cases[I].Scale, Cases[I].Formula)) << I;
  }
}

TEST(TPictureFormatTest, OneTableForEveryOutput) {
  using F = TPictureFormat;
  const struct {
    std::string Name;
    std::optional<F> Forced, Want;
  } Cases[] = {
      {"x.png", {}, F::Png},     {"x.svg", {}, F::Svg},     {"X.SVG", {}, F::Svg},
      {"f%d.png", {}, F::Png},   {"-", {}, F::Png},         {"-", F::Svg, F::Svg},
      {"x.jpg", {}, {}},         {"x.jpg", F::Png, F::Png}, {"x", {}, {}},
      {"x.png", F::Svg, F::Svg}, {"x.svg.txt", {}, {}},     {".png", {}, F::Png},
      {"x.pdf", {}, F::Pdf},     {"X.PDF", {}, F::Pdf},     {"x.svg", F::Pdf, F::Pdf},
      {"-", F::Pdf, F::Pdf},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(OutputFormat(Case.Name, Case.Forced), Case.Want) << Case.Name;
  EXPECT_EQ(PictureFormatNamed("svg"), F::Svg);
  EXPECT_EQ(PictureFormatNamed("pdf"), F::Pdf);
  EXPECT_EQ(PictureFormatNamed("PNG"), std::nullopt);
  EXPECT_EQ(FormatSuffix(F::Png), ".png");
  EXPECT_EQ(FormatSuffix(F::Svg), ".svg");
  EXPECT_EQ(FormatSuffix(F::Pdf), ".pdf");
}

TEST(TPictureFormatTest, Colours) {
  // Three digits are doubled, so "#fff" is 0xFFFFFF; eight digits are refused. "transparent" gives
  // the same empty result as an unknown name, so a caller has to tell them apart itself.
  const struct {
    std::string Text;
    std::optional<std::uint32_t> Want;
  } Cases[] = {{"#c03030", 0xC03030}, {"#fff", 0xFFFFFF},  {"red", 0xFF0000},
               {"navy", 0x000080},    {"transparent", {}}, {"#80ff0000", {}},
               {"#12345", {}},        {"nocolour", {}},    {"", {}}};
  for (const auto& Case : Cases) EXPECT_EQ(ParseColour(Case.Text), Case.Want) << Case.Text;
}

}  // namespace
