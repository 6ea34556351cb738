#pragma once

#include <ostream>
#include <string>

// --source: prints the formula kept inside the picture file File to Out, as one
// line without control characters (PictureFormula), and why there is none to Err.
// Only a regular file of at most MaxPictureFileBytes is read (never a folder, a FIFO
// or a device, never blocking); the file name is quoted with its controls written
// out. The exit status: 0 when printed, else 1.
int PrintSource(const std::string& File, std::ostream& Out, std::ostream& Err);
