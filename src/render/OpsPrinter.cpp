/*
 * Turns drawing marks into lines of text. Record writes one line for a text, a straight line or a
 * curve, and PrintPen puts a "pen" line ahead of a stroke whose width differs from the last one
 * printed. Texts pass through QuoteOpsText, so a line break inside one cannot split its line.
 */
#include "OpsPrinter.h"

#include "Utils.h"

std::string QuoteOpsText(const std::string& S) {
  std::string Out = "\"";
  const auto Hex = [&](unsigned char B) {
    static const char Digits[] = "0123456789abcdef";
    Out += "\\x";
    Out += Digits[B >> 4];
    Out += Digits[B & 15];
  };
  for (std::size_t I = 0; I < S.size();) {
    const unsigned char B = static_cast<unsigned char>(S[I]);
    if (B == '"' || B == '\\') {
      Out += '\\';
      Out += static_cast<char>(B);
      ++I;
      continue;
    }
    if (B < 0x20 || B == 0x7F) {
      Hex(B);
      ++I;
      continue;
    }
    if (const std::size_t Len = Utf8CharLength(S, I)) {
      Out.append(S, I, Len);
      I += Len;
    } else {
      Hex(B);
      ++I;
    }
  }
  return Out + "\"";
}

void TOpsPrinter::PrintPen() {
  // FPrintedPen starts at 1, so strokes of width 1 print no pen line until another width has been
  // printed; going back then prints "pen 1".
  if (PenWidth == FPrintedPen) return;
  FOut << "pen " << PenWidth << '\n';
  FPrintedPen = PenWidth;
}

void TOpsPrinter::Record(TMark&& M) {
  switch (M.Kind) {
    case TMark::Text:
      FOut << "text " << M.X1 << ' ' << M.Y1 << ' ' << TextWidth(M.S) << ' ' << TextHeight(M.S)
           << ' ' << QuoteOpsText(M.S) << '\n';
      break;
    case TMark::Line:
      PrintPen();
      FOut << "line " << M.X1 << ' ' << M.Y1 << ' ' << M.X2 << ' ' << M.Y2 << '\n';
      break;
    case TMark::Bezier:
      PrintPen();
      FOut << "bezier " << M.X1 << ' ' << M.Y1 << ' ' << M.X2 << ' ' << M.Y2 << ' ' << M.X3 << ' '
           << M.Y3 << ' ' << M.X4 << ' ' << M.Y4 << '\n';
      break;
    case TMark::Fill:
    case TMark::Copy:
      break;
  }
}
