#pragma once
// Emscripten 3.1.6's libc++ has std::from_chars and std::to_chars for integers only; these
// give the game's code the floating-point ones it uses, in the same shape (locale-free, no
// leading spaces or '+', shortest text that reads back the same number).
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

namespace varandel_compat {

template <typename T>
from_chars_result FromChars(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' ||
      *p == '\v')
    return {first, errc::invalid_argument};
  // Hexadecimal is not the general format: "0x1" reads as 0, as std::from_chars reads it.
  const bool hex = last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  std::string text(first, hex ? p + 1 : last);
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = static_cast<T>(parsed);
  return {stop, errc{}};
}

template <typename T>
to_chars_result ToChars(char* first, char* last, T value, int most) {
  char text[64];
  int length = 0;
  for (int precision = 1; precision <= most; ++precision) {
    length = std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    if (static_cast<T>(std::strtod(text, nullptr)) == value) break;
  }
  if (length < 0 || length > last - first) return {last, errc::value_too_large};
  std::memcpy(first, text, static_cast<size_t>(length));
  return {first + length, errc{}};
}

}  // namespace varandel_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return varandel_compat::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return varandel_compat::FromChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return varandel_compat::ToChars(first, last, value, 17);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return varandel_compat::ToChars(first, last, value, 9);
}

}  // namespace std
