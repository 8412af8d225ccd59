#pragma once
// printf-style formatting into a string of exactly the needed size.

#include <string>

#include "config/trace_log.h"

std::string StringPrintf(const char* format, ...) VELMIRA_PRINTF_FORMAT(1, 2);
