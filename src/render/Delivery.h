#pragma once

#include <QByteArray>
#include <cstddef>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include "FileSystem.h"

// A picture on its way to its file, in the formulas' order: being encoded
// (Encoding), its bytes ready (Bytes), or a failure to report (Why).
struct TPendingPicture {
  std::size_t Number = 0;  // the formula's, from 1
  std::string File;        // "-": standard output
  std::future<QByteArray> Encoding;
  QByteArray Bytes;
  std::string Why;
};

// Puts the pictures, taken in the formulas' order, into their files: a regular
// file (or none yet) atomically, flushed to the disk in groups; any other file
// (a device, a pipe) in place; "-" to standard output. Failures go to standard
// error, each as "quorvel-render: formula N: why", in the formulas' order.
class TDelivery {
 public:
  // Takes the next picture; the oldest go to their files while more than a
  // few are on their way.
  void Add(TPendingPicture&& Picture);
  // Reports why formula Number has no picture, after what the pictures before
  // it have to report.
  void Fail(std::size_t Number, const std::string& Why);
  // Puts every picture so far into its file and reports, in order, why any
  // failed. False when any picture so far failed.
  bool Commit();

 private:
  // Delivers the oldest pictures until no more than Limit are on their way.
  void Advance(std::size_t Limit);
  void Deliver(TPendingPicture&& Picture);
  // Reports Why once the written pictures before it have reported.
  void FailInOrder(TPendingPicture&& Picture, const std::string& Why);
  // Completes the written pictures' files and reports what failed, in order.
  void CommitFiles();

  std::deque<TPendingPicture> FOnTheirWay;
  // Pictures whose files are pending in FFiles (File set), and failures after
  // them (File empty), in order.
  std::vector<TPendingPicture> FWritten;
  TAtomicWrites FFiles;
  bool FAllWell = true;
};
