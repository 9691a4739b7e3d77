#pragma once

#include <string>
#include <string_view>

namespace eng {

// The MD5 digest of a text as 32 lowercase hex digits. An identifier, not a safeguard:
// MD5 is long broken for anything an attacker chooses.
std::string Md5Hex(std::string_view text);

}  // namespace eng
