#pragma once

#include <cstdint>

#include "Canvas.h"

// Right - Left and Bottom - Top, saturated to 32 bits.
std::int32_t RectWidth(const TRect& R);
std::int32_t RectHeight(const TRect& R);

TPoint RectTopLeft(const TRect& R);
TPoint RectTopRight(const TRect& R);
TPoint RectBottomLeft(const TRect& R);
TPoint RectBottomRight(const TRect& R);

// Moves the pen to A, then draws to B with the pen: B itself is left out and the
// pen stays at B.
void DrawSegment(TCanvas& Canvas, TPoint A, TPoint B);

// Fills (0, 0)-(RectWidth(R), RectHeight(R)) with the brush: only R's size
// counts, not its position.
void ClearCanvasRect(TCanvas& Canvas, const TRect& R);

// Copies a RectWidth(R) x RectHeight(R) block from Source's (0, 0) to Dest at
// (R.Left + DX, R.Top + DY): R's position and the offsets place the block on
// Dest only.
void CopyCanvasRect(TCanvas& Source, TCanvas& Dest, const TRect& R, std::int32_t DX,
                    std::int32_t DY);
