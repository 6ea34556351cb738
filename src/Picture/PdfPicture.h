#pragma once

// The formula's picture as a PDF document for other programs: one page exactly the
// formula's box, its marks as vectors where the bitmap has them.

#include <optional>
#include <string>

#include "Canvas.h"
#include "Picture.h"

// The PDF document of Line, or none when the text yields no formula (Error then
// says why, as RenderPicture words it). One page of 0.75 x Scale x the box's width
// and height in points (a layout pixel at 96 per inch); texts in the bitmap's
// glyphs, each glyph where the bitmap at Scale sets it, from the font embedded as
// a subset; lines and curves as strokes and rectangles along the pixels the bitmap
// covers; the background, when the style has one, and the texts' colour as in the
// bitmap. The formula is kept in the document's XMP metadata (PdfFormulaXmp), and
// is the document's title. Box gets the 1x box.
std::optional<std::string> FormulaPdf(const TTypesetLine& Line, const TPictureStyle& Style,
                                      TRect* Box = nullptr, std::string* Error = nullptr);
// The same for Text typeset in Font with Params.
std::optional<std::string> FormulaPdf(const std::string& Text, const TFont& Font,
                                      const TPictureStyle& Style, const TLayoutParams& Params,
                                      TRect* Box = nullptr, std::string* Error = nullptr);
