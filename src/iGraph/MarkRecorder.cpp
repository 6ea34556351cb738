/*
 * Turns drawing calls into TMark entries instead of pixels. While Recording is set, a mark method
 * packs its arguments into a TMark and passes it to the virtual Record, which appends it to Marks.
 * MoveTo makes no mark but sets Pen, where the next line starts.
 */
#include "MarkRecorder.h"

#include <utility>

namespace {

// One per thread: a measure lends it a font for the call.
TCanvas& NoMeasures() {
  thread_local TBlankCanvas Blank;
  return Blank;
}

}  // namespace

TMarkRecorder::TMarkRecorder() : TForwardingCanvas(NoMeasures()) {}

TMarkRecorder::TMarkRecorder(TCanvas& Target) : TForwardingCanvas(Target) {}

void TMarkRecorder::Record(TMark&& Mark) { Marks.push_back(std::move(Mark)); }

void TMarkRecorder::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
  if (Recording) Record({TMark::Text, X, Y, 0, 0, 0, 0, 0, 0, Text});
}

void TMarkRecorder::MoveTo(std::int32_t X, std::int32_t Y) { Pen = {X, Y}; }

void TMarkRecorder::LineTo(std::int32_t X, std::int32_t Y) {
  if (Recording) Record({TMark::Line, Pen.X, Pen.Y, X, Y, 0, 0, 0, 0, {}});
  // The pen moves even while Recording is false, so the first line after it is switched back on
  // starts at the right point.
  Pen = {X, Y};
}

void TMarkRecorder::PolyBezier(const TPoint (&P)[4]) {
  if (Recording) {
    Record({TMark::Bezier, P[0].X, P[0].Y, P[1].X, P[1].Y, P[2].X, P[2].Y, P[3].X, P[3].Y, {}});
  }
}

void TMarkRecorder::FillRect(const TRect& R) {
  if (Recording) Record({TMark::Fill, R.Left, R.Top, R.Right, R.Bottom, 0, 0, 0, 0, {}});
}

void TMarkRecorder::CopyRect(const TRect& Dest, TCanvas&, const TRect& Source) {
  if (Recording) {
    Record({TMark::Copy,
            Dest.Left,
            Dest.Top,
            Dest.Right,
            Dest.Bottom,
            Source.Left,
            Source.Top,
            Source.Right,
            Source.Bottom,
            {}});
  }
}
