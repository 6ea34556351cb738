#include "WindowPlacement.h"

#include <algorithm>

namespace {

// Rectangles with exclusive right and bottom edges, wide enough for any sum of two
// 32-bit coordinates.
struct TBox {
  std::int64_t Left, Top, Right, Bottom;
  bool Empty() const { return Left >= Right || Top >= Bottom; }
};

TBox ToBox(const TRect& R) { return {R.Left, R.Top, R.Right, R.Bottom}; }

TBox Intersection(const TBox& A, const TBox& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
}

// True when the areas from First on cover all of R: what the first area that
// meets R leaves of it, up to four bands, must be covered by the areas after it.
bool Covered(const TBox& R, const std::vector<TBox>& Areas, std::size_t First) {
  if (R.Empty()) return true;
  for (std::size_t I = First; I < Areas.size(); ++I) {
    const TBox Common = Intersection(R, Areas[I]);
    if (Common.Empty()) continue;
    const TBox Rest[4] = {{R.Left, R.Top, R.Right, Common.Top},
                          {R.Left, Common.Bottom, R.Right, R.Bottom},
                          {R.Left, Common.Top, Common.Left, Common.Bottom},
                          {Common.Right, Common.Top, R.Right, Common.Bottom}};
    return std::all_of(std::begin(Rest), std::end(Rest),
                       [&](const TBox& Part) { return Covered(Part, Areas, I + 1); });
  }
  return false;
}

std::int64_t OverlapArea(const TBox& A, const TBox& B) {
  const TBox Common = Intersection(A, B);
  return Common.Empty() ? 0 : (Common.Right - Common.Left) * (Common.Bottom - Common.Top);
}

// The square of the shortest distance between the two rectangles' points.
std::int64_t SquaredGap(const TBox& A, const TBox& B) {
  const std::int64_t DX = std::max<std::int64_t>({0, B.Left - A.Right, A.Left - B.Right});
  const std::int64_t DY = std::max<std::int64_t>({0, B.Top - A.Bottom, A.Top - B.Bottom});
  return DX * DX + DY * DY;
}

// Start and length of a span of Length placed at Start, moved and shortened to lie
// within [Low, High).
std::pair<std::int64_t, std::int64_t> Fit(std::int64_t Start, std::int64_t Length, std::int64_t Low,
                                          std::int64_t High) {
  Length = std::min(Length, High - Low);
  return {std::clamp(Start, Low, High - Length), Length};
}

}  // namespace

TWindowBounds PlaceWindow(const TWindowBounds& Bounds, const std::vector<TRect>& Areas) {
  std::vector<TBox> Boxes;
  for (const TRect& Area : Areas)
    if (!ToBox(Area).Empty()) Boxes.push_back(ToBox(Area));
  if (Boxes.empty()) return Bounds;

  const std::int64_t Width = std::max<std::int64_t>(Bounds.Width, 1);
  const std::int64_t Height = std::max<std::int64_t>(Bounds.Height, 1);
  const TBox Window{Bounds.Left, Bounds.Top, Bounds.Left + Width, Bounds.Top + Height};
  if (Covered(Window, Boxes, 0)) return Bounds;

  const auto Nearest =
      std::min_element(Boxes.begin(), Boxes.end(), [&](const TBox& A, const TBox& B) {
        const std::int64_t OverlapA = OverlapArea(Window, A), OverlapB = OverlapArea(Window, B);
        if (OverlapA != OverlapB) return OverlapA > OverlapB;
        return SquaredGap(Window, A) < SquaredGap(Window, B);
      });
  const auto [Left, FitWidth] = Fit(Window.Left, Width, Nearest->Left, Nearest->Right);
  const auto [Top, FitHeight] = Fit(Window.Top, Height, Nearest->Top, Nearest->Bottom);
  return {static_cast<std::int32_t>(Left), static_cast<std::int32_t>(Top),
          static_cast<std::int32_t>(FitWidth), static_cast<std::int32_t>(FitHeight)};
}
