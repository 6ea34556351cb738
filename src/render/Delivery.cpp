/*
 * Carries rendered pictures to their files in the order of the formulas. Add and Fail queue
 * entries in FOnTheirWay; Advance hands the oldest to Deliver, which writes it and records it in
 * FWritten, or outputs it in place; CommitFiles then completes the pending files and reports.
 * Failures go through the same queues, which keeps the messages in order. Callers have to finish
 * with Commit, since Add leaves up to sixteen entries queued.
 */
#include "Delivery.h"

#include <sys/stat.h>

#include <cstring>
#include <iostream>
#include <new>
#include <utility>

#include "Utils.h"

namespace {

// Pictures whose files are flushed to the disk together.
constexpr std::size_t PicturesPerFlush = 64;
// Pictures rendered and being encoded, at most, before the oldest goes to its file.
constexpr std::size_t PicturesInFlight = 16;

void PrintFailure(std::size_t Number, const std::string& Why) {
  std::cerr << "quorvel-render: formula " << Number << ": " << Why << '\n';
}

// True when FileName is a regular file or none: a picture takes its place atomically.
bool IsFileOrNone(const std::string& FileName) {
  struct stat Info {};
  return ::stat(FileName.c_str(), &Info) != 0 || S_ISREG(Info.st_mode);
}

std::string CannotWrite(const std::string& File, int Error) {
  return "cannot write " + QuotedName(File) + ": " + std::strerror(Error);
}

}  // namespace

void TDelivery::Add(TPendingPicture&& Picture) {
  FOnTheirWay.push_back(std::move(Picture));
  Advance(PicturesInFlight);
}

// Why must not be empty: Deliver tells a failure by it.
void TDelivery::Fail(std::size_t Number, const std::string& Why) {
  TPendingPicture Failure;
  Failure.Number = Number;
  Failure.Why = Why;
  FOnTheirWay.push_back(std::move(Failure));
}

bool TDelivery::Commit() {
  Advance(0);
  CommitFiles();
  return FAllWell;
}

void TDelivery::Advance(std::size_t Limit) {
  while (FOnTheirWay.size() > Limit) {
    TPendingPicture Picture = std::move(FOnTheirWay.front());
    FOnTheirWay.pop_front();
    Deliver(std::move(Picture));
  }
}

void TDelivery::FailInOrder(TPendingPicture&& Picture, const std::string& Why) {
  FAllWell = false;
  // With no written picture waiting, nothing earlier is left to report, so the message can go out
  // at once.
  if (FWritten.empty()) return PrintFailure(Picture.Number, Why);
  Picture.File.clear();
  Picture.Why = Why;
  FWritten.push_back(std::move(Picture));
}

void TDelivery::Deliver(TPendingPicture&& Picture) {
  if (!Picture.Why.empty()) {
    const std::string Why = Picture.Why;
    return FailInOrder(std::move(Picture), Why);
  }
  if (Picture.Encoding.valid()) {
    try {
      Picture.Bytes = Picture.Encoding.get();
    } catch (const std::bad_alloc&) {
      return FailInOrder(std::move(Picture), "not enough memory to typeset it");
    }
    if (Picture.Bytes.isEmpty())
      return FailInOrder(std::move(Picture), "the picture could not be encoded");
  }
  const std::string File = Picture.File;
  if (File != "-" && IsFileOrNone(File)) {
    FWritten.reserve(FWritten.size() + 1);  // the write and its record go together
    const TFileResult Written = FFiles.Write(File, Picture.Bytes.toStdString());
    if (!Written.Ok()) return FailInOrder(std::move(Picture), CannotWrite(File, Written.Error));
    // The record stays in FWritten until the next commit and needs only Number and File, so the
    // picture's memory is released now.
    Picture.Bytes.clear();
    FWritten.push_back(std::move(Picture));
    if (FFiles.Pending() >= PicturesPerFlush) CommitFiles();
    return;
  }
  // Output in place cannot be held back, so the files before it are completed and reported first.
  // That also empties FWritten, so a failure below is printed at once.
  CommitFiles();
  if (File == "-") {
    std::cout.write(Picture.Bytes.constData(), Picture.Bytes.size());
    std::cout.flush();
    if (!std::cout) FailInOrder(std::move(Picture), "cannot write the picture to standard output");
    return;
  }
  const TFileResult Written = WriteToDevice(File, Picture.Bytes.toStdString());
  if (!Written.Ok()) FailInOrder(std::move(Picture), CannotWrite(File, Written.Error));
}

void TDelivery::CommitFiles() {
  const std::vector<TPendingPicture> Written = std::exchange(FWritten, {});
  const std::vector<TFileResult> Results = FFiles.Commit();
  // Results are matched by position to the written files alone: with pictures 1 and 3 written and
  // 2 failed, entries 0 and 1 belong to pictures 1 and 3.
  std::size_t Next = 0;
  for (const TPendingPicture& Picture : Written) {
    if (Picture.File.empty()) {
      PrintFailure(Picture.Number, Picture.Why);
    } else if (const TFileResult& Result = Results.at(Next++); !Result.Ok()) {
      PrintFailure(Picture.Number, CannotWrite(Picture.File, Result.Error));
      FAllWell = false;
    }
  }
}
