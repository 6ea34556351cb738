// Hostile bytes as a data file: decoded (UTF-8, code page 932, or neither; byte-order
// mark, line breaks) into one clean UTF-8 text; the text saved as the program saves it
// and loaded back unchanged; a file whose bytes the text cannot reproduce backed up,
// byte for byte, before it is replaced.
#include "DataFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "TestFolder.h"

namespace {

constexpr TInvariants Check("data file");

const std::string& FileName() {
  static const std::string Name = ScratchName(".dat");
  return Name;
}

// Every CR LF and lone CR as one LF.
std::string WithLineFeeds(const std::string& Text) {
  std::string Out;
  for (std::size_t At = 0; At < Text.size(); ++At) {
    if (Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n') continue;
    Out += Text[At] == '\r' ? '\n' : Text[At];
  }
  return Out;
}

// The text that a file written from Text reads back as: its lines, and a leading
// U+FEFF, which on the disk is a byte-order mark, dropped.
std::string ReadBackAs(const std::string& Text) {
  return WithoutByteOrderMark(WithLineFeeds(Text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);

  // 1. Decode: clean text, no larger than a replacement for every byte.
  const TDataText Decoded = DecodeDataFile(Bytes);
  const std::string& Text = Decoded.Text;
  Check(IsUtf8(Text), "the text is UTF-8");
  Check(Text.find('\r') == std::string::npos, "every line break is a line feed");
  Check(Text.size() <= 3 * Bytes.size(), "the text is at most three bytes a byte");
  if (IsUtf8(Bytes)) {
    Check(Decoded.Encoding == TDataEncoding::Utf8, "UTF-8 is read as UTF-8");
    Check(Text == ReadBackAs(Bytes), "UTF-8 keeps its bytes but mark and line breaks");
  } else {
    Check(Decoded.Encoding != TDataEncoding::Utf8, "bytes that are no UTF-8 are not read as it");
  }

  // 2. Encode: CR LF lines of the text's UTF-8, which decode to the text again.
  const std::string Encoded = EncodeDataFile(Text);
  Check(WithLineFeeds(Encoded) == Text, "the file holds the text with CR LF lines");
  const TDataText Again = DecodeDataFile(Encoded);
  Check(Again.Encoding == TDataEncoding::Utf8, "a saved text is UTF-8");
  Check(Again.Text == ReadBackAs(Text), "a saved text reads back as it was");
  Check(EncodeDataFile(Again.Text) == EncodeDataFile(ReadBackAs(Text)), "saving is stable");

  // 3. The same through the file: a load, a save, a load.
  WriteBytes(FileName(), Bytes);
  TDataFile File(FileName());
  std::string Backup;
  try {
    const std::optional<std::string> Loaded = File.Load();
    Check(Loaded && *Loaded == Text, "the file loads as its bytes decode");
    File.Save(*Loaded);
    Backup = File.BackupName();
    Check(Backup.empty() == (Decoded.Encoding != TDataEncoding::Lossy),
          "exactly the files the text cannot reproduce are backed up");
    if (!Backup.empty()) Check(ReadBytes(Backup) == Bytes, "the backup holds the old bytes");
    Check(ReadBytes(FileName()) == Encoded, "the file holds the saved text");
    Check(File.Load() == ReadBackAs(Text), "the saved file loads as the text saved");
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    Check(false, "a file in a writable folder is read and written");
  }
  if (!Backup.empty()) std::remove(Backup.c_str());
  std::remove(FileName().c_str());
  return 0;
}
