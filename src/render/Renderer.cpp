#include "Renderer.h"

#include <malloc.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "ForwardingCanvas.h"
#include "Graph.h"
#include "Layout.h"
#include "MarkupText.h"
#include "OpsPrinter.h"
#include "Render.h"
#include "ScaledCanvas.h"

namespace {

// Measures as the surface does and leaves out every mark: the texts need no
// pixels, so the drawing walk may skip them all.
class TTextsOnlyCanvas : public TMeasuringCanvas {
 public:
  using TMeasuringCanvas::TMeasuringCanvas;
  std::optional<TRect> Bounds() const override { return TRect{}; }
};

// The picture's file name: every "%d" replaced by the formula's number.
std::string OutputName(const std::string& Pattern, std::size_t Number) {
  std::string Name;
  for (std::size_t I = 0; I < Pattern.size(); ++I) {
    if (Pattern.compare(I, 2, "%d") == 0) {
      Name += std::to_string(Number);
      ++I;
    } else {
      Name += Pattern[I];
    }
  }
  return Name;
}

}  // namespace

TRenderer::TRenderer(const TOptions& Options) : FOptions(Options) {
  TBitmap Window;
  Window.Canvas().Font = Options.Font;
  FSurface = CreateScreenBitmap(Window.Canvas());
}

void TRenderer::Run(const std::string& Text, std::size_t Number) {
  if (FOptions.PrintsTexts()) Print(Text);
  if (!FOptions.Output.empty()) SavePicture(Text, OutputName(FOptions.Output, Number), Number);
}

// The texts asked for; at a scale the box and the marks are the picture's pixels.
void TRenderer::Print(const std::string& Text) {
  std::ostringstream Ops;
  std::string Linear;
  // The texts are the measures and the marks asked for, never pixels: the
  // marks are printed and go no further, and no surface is touched.
  TTextsOnlyCanvas Measures(FSurface->Canvas());
  TOpsPrinter Recorder(Measures, Ops);
  TCanvas& Device = FOptions.Ops ? static_cast<TCanvas&>(Recorder) : Measures;
  TBitmap Measure;
  Measure.Canvas().Font = FOptions.Font;
  TScaledCanvas Scaled(Measure.Canvas(), Device, FOptions.Style.Scale);
  TCanvas& Target = FOptions.Style.Scale == 1 ? Device : Scaled;
  const std::optional<TRect> Rect =
      TypesetFormula(Text, Target, FOptions.Params, FOptions.Linear ? &Linear : nullptr);
  const auto Side = [&](std::int32_t Length) {
    return std::to_string(ScaledLength(Length, FOptions.Style.Scale));
  };
  const std::string Box = Rect ? Side(RectWidth(*Rect)) + ' ' + Side(RectHeight(*Rect)) : "none";
  if (FOptions.Linear) std::cout << Linear << '\n';
  if (FOptions.Latex) std::cout << LineToLatex(Text) << '\n';
  if (FOptions.MathML) std::cout << LineToMathML(Text) << '\n';
  if (FOptions.Box) std::cout << Box << '\n';
  if (FOptions.Ops) std::cout << Ops.str() << "end " << Box << '\n';
}

// The picture as the copy button takes it, or its SVG.
void TRenderer::SavePicture(const std::string& Text, const std::string& File, std::size_t Number) {
  if (FOptions.Format == TPictureFormat::Svg) {
    TRect Box;
    const std::optional<std::string> Svg =
        FormulaSvg(Text, FOptions.Font, FOptions.Style, FOptions.Params, &Box);
    if (!Svg) return Fail(Number, "no formula to draw");
    if (RectWidth(Box) <= 0 || RectHeight(Box) <= 0) return Fail(Number, "the picture is empty");
    TPendingPicture Document;
    Document.Number = Number;
    Document.File = File;
    Document.Bytes = QByteArray(Svg->data(), qsizetype(Svg->size()));
    return FDelivery.Add(std::move(Document));
  }
  TPicture Picture = RenderPicture(*FSurface, Text, FOptions.Style, FOptions.Params);
  if (Picture.Image.isNull()) return Fail(Number, Picture.Error);
  if (!FEncoder) {
    // The encoders allocate from the main thread's arena: what a large formula
    // freed is there for them, as it was when the main thread encoded.
    mallopt(M_ARENA_MAX, 1);
    // More than three gain little: the drawing and the files stay on this thread.
    FEncoder =
        std::make_unique<TPngEncoder>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1);
  }
  TPendingPicture Pending;
  Pending.Number = Number;
  Pending.File = File;
  Pending.Encoding = FEncoder->Encode(std::move(Picture.Image), FOptions.Style.Scale,
                                      FOptions.EmbedSource ? std::optional(Text) : std::nullopt);
  FDelivery.Add(std::move(Pending));
}
