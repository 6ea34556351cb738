#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "Delivery.h"
#include "Options.h"
#include "Picture.h"

// Typesets formulas on a bitmap set up like the main window's, as the options
// ask: prints the texts to standard output and hands the pictures to their
// delivery.
class TRenderer {
 public:
  // Options stay the caller's and must outlive the renderer.
  explicit TRenderer(const TOptions& Options);

  // Renders formula Number (from 1). Its picture may still be on its way to its
  // file: CommitPictures completes it.
  void Run(const std::string& Text, std::size_t Number);
  // Reports why formula Number has no picture, after what the formulas before
  // it have to report.
  void Fail(std::size_t Number, const std::string& Why) { FDelivery.Fail(Number, Why); }
  // Puts every picture so far into its file and reports, in the formulas'
  // order, why any failed. False when any picture so far failed.
  bool CommitPictures() { return FDelivery.Commit(); }

 private:
  void Print(const std::string& Text);
  void SavePicture(const std::string& Text, const std::string& File, std::size_t Number);

  const TOptions& FOptions;
  std::unique_ptr<TBitmap> FSurface;
  std::unique_ptr<TPngEncoder> FEncoder;  // made for the first PNG
  TDelivery FDelivery;
};
