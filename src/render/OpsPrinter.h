#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "MarkRecorder.h"

// A text for --ops: quote and backslash escaped, valid UTF-8 as it is, every
// other byte (control bytes, bytes of invalid UTF-8) as \xNN.
std::string QuoteOpsText(const std::string& Text);

// Prints each mark the typesetter asks for as a line of --ops, also those
// outside any surface, with a text's measures on Target in its font. Fills and
// copies are not printed.
class TOpsPrinter : public TMarkRecorder {
 public:
  // Target and Out stay the caller's and must outlive this canvas.
  TOpsPrinter(TCanvas& Target, std::ostream& Out) : TMarkRecorder(Target), FOut(Out) {}

 protected:
  void Record(TMark&& Mark) override;

 private:
  // A pen wider than one pixel (a picture at a scale) is printed before its marks.
  void PrintPen();

  std::ostream& FOut;
  std::int32_t FPrintedPen = 1;
};
