#pragma once

#include <string>
#include <string_view>

namespace eng {

// The shortest text that reads back as the same float: the digits of the shortest
// round trip, written plain or with an exponent, whichever is shorter (plain on a tie),
// as "1e+20", "0.001", "123.25", "-0", "inf", "nan". Every build writes the same bytes.
std::string ShortestText(float value);

// Reads a whole text as a float: an optional '-', decimal digits with an optional point
// and exponent, or "inf", "infinity" and "nan" in any case. Leading spaces, a '+', hex
// digits, trailing characters and values past the float range are refused.
bool ParseFloat(std::string_view text, float& value);

}  // namespace eng
