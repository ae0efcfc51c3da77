// A whole file read into memory in one go. Reading it through a stream buffer copies it a
// character at a time, which in the browser build made a large font or scene take a tenth of a
// second; this asks for its size and reads it in one call.
#pragma once
#include <filesystem>
#include <string>

namespace ir {

// False (and `out` empty) when the file cannot be opened or read to its end.
bool readFile(const std::filesystem::path& file, std::string& out);

}  // namespace ir
