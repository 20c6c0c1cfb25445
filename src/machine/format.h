// printf-style formatting shared by ConPrint, StdPrint and PrinterPrint.
#pragma once

#include <cstdarg>
#include <string>

/// Fills a format (%s, %d and the rest of printf) with its values; bytes pass unchanged.
std::string FormatText(const char* format, va_list args);
