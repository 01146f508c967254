#pragma once
#include <string>

namespace rt {

// Floats in labels: general format, at most 7 significant digits, no trailing zeros.
std::string FormatFloat(float value);

}  // namespace rt
