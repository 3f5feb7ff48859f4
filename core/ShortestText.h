// Numbers as the shortest text that reads back as the same value, exactly as
// std::to_chars writes them when given no format: fixed or scientific
// notation, whichever is shorter, fixed on a tie ("100", "0.001", but
// "1e+06", "1e-04"); a whole number in fixed notation is written exactly,
// every digit of the value and not the shortest digits padded with zeros;
// "-0", "inf", "-inf", "nan", "-nan"; always the C locale's point.
#pragma once

#include <string>

namespace kzm {

std::string ShortestText(float value);
std::string ShortestText(double value);

// The same texts made with snprintf and strtof/strtod alone, for a standard
// library without std::to_chars of floating-point values (the browser
// build's), where ShortestText is made of these. Up to 17 conversions each
// way per number, so slower; their test holds them to std::to_chars.
std::string ShortestTextByPrintf(float value);
std::string ShortestTextByPrintf(double value);

}  // namespace kzm
