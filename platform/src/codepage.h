// Code-page conversions for the stand-in's own modules (profile files,
// 8-bit API forms), without the Windows size protocol.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

// Turns CP_ACP, CP_THREAD_ACP and CP_OEMCP into the machine's code page
// numbers; other values are returned unchanged.
uint32_t ResolveCodePage(uint32_t codePage);

// Whether the code page can be converted (1252, 932, UTF-8 and the other
// code pages the host's converter knows).
bool IsCodePageSupported(uint32_t codePage);

// 8-bit text of a code page to UTF-16; invalid sequences become the code
// page's default character. An unsupported code page gives "".
std::u16string DecodeText(std::string_view text, uint32_t codePage);
// UTF-16 to 8-bit text of a code page; unmappable characters become '?'.
// An unsupported code page gives "".
std::string EncodeText(std::u16string_view text, uint32_t codePage);

}  // namespace standin
