/*
 * Declares the log category shared by the sources that include it.
 */
#pragma once

#include "Logging/LogMacros.h"

DECLARE_LOG_CATEGORY_EXTERN(LogHttp, Log, All)
