// Text from outside (a line of a script, a file name, a word of a command)
// as a host program shows it in a message: printable text and valid UTF-8
// as they are, every control byte (C0, DEL, C1) and every byte that is
// not valid UTF-8 as \xNN, so that no raw byte of an input reaches the
// terminal.
#pragma once

#include <string>
#include <string_view>

namespace hostkit {

// The text with control bytes and malformed UTF-8 escaped as \xNN.
std::string ShownText(std::string_view text);
// ShownText in single quotes; a text longer than 60 bytes keeps both ends
// around "..." (cut between characters) and adds its size in bytes.
std::string Quoted(std::string_view text);

}  // namespace hostkit
