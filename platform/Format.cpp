/*
 * Prints a float as short text: 2.50f gives 2.5, 1e10f gives 1e+10.
 */
#include "platform/Format.h"

#include <cstdio>

namespace rt {

std::string FormatFloat(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  return buffer;
}

}  // namespace rt
