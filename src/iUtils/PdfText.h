#pragma once

#include <string>

// The formula kept inside a PDF file: an element of its own in the document's XMP
// metadata packet, which a PDF holds as an uncompressed stream.

// Text as a formula read back from a picture is handed on: one line of valid UTF-8
// in which each C0 or C1 control character, line or paragraph separator and
// noncharacter U+FFFE/U+FFFF, and each byte that starts no UTF-8 character, is
// U+FFFD.
std::string KeptFormulaLine(const std::string& Text);

// An XMP packet that keeps KeptFormulaLine(Formula), as the document's title too,
// and names the program as its creator.
std::string PdfFormulaXmp(const std::string& Formula);

enum class TPdfTextResult { Found, Missing, Damaged };

// Looks in the bytes of a PDF file for the formula that PdfFormulaXmp kept; Formula
// gets it as KeptFormulaLine gives it. Damaged: no PDF (no "%PDF-" first), or the
// element cut short, holding markup or a reference XML does not define. Looks at
// each byte a bounded number of times: linear in the file's size.
TPdfTextResult FindPdfFormula(const std::string& Pdf, std::string& Formula);
