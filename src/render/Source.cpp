/*
 * Prints the formula found in a picture file, or turns the failure to read one into a single line
 * on Err and exit status 1. Trouble with the reading is sorted out first, and only then does what
 * the bytes held decide the answer.
 */
#include "Source.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "Picture.h"
#include "Utils.h"

namespace {

std::string WhyUnread(const TPictureFileFormula& Read) {
  // The system's own text for EINVAL speaks of an invalid argument, which would not tell the user
  // what is wrong with the file.
  return Read.Read.Error == EINVAL ? "not a regular file" : std::strerror(Read.Read.Error);
}

}  // namespace

int PrintSource(const std::string& File, std::ostream& Out, std::ostream& Err) {
  const std::string Name = QuotedName(File);
  TPictureFileFormula Read;
  try {
    Read = ReadPictureFormula(File);
  } catch (const std::bad_alloc&) {
    Err << "quorvel-render: cannot read " << Name << ": not enough memory\n";
    return 1;
  }
  if (Read.Read.Error == EFBIG) {
    Err << "quorvel-render: " << Name << " is " << Read.Size
        << " bytes, larger than any picture of ours\n";
    return 1;
  }
  if (!Read.Read.Ok()) {
    Err << "quorvel-render: cannot read " << Name << ": " << WhyUnread(Read) << '\n';
    return 1;
  }
  switch (Read.Source) {
    case TPictureSource::Found:
      Out << Read.Formula << '\n';
      Out.flush();
      // Out is tested after the flush, so a write that fails only then, as on a full disk, still
      // gives 1.
      return Out ? 0 : 1;
    case TPictureSource::Missing:
      Err << "quorvel-render: " << Name << " keeps no formula\n";
      return 1;
    case TPictureSource::Damaged:
      break;
  }
  Err << "quorvel-render: " << Name << " is no PNG, SVG or PDF picture, or a damaged one\n";
  return 1;
}
