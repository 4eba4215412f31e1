/*
 * Connects log categories to the formatting call. A category is declared in a header, defined once
 * in a source file, and named in UE_LOG, which asks it before anything is formatted, so the
 * arguments of a suppressed line are not even evaluated.
 */
#pragma once

#include "Logging/LogCategory.h"

// Expands to the extern declaration alone; the verbosity a category starts with is the one given
// to DEFINE_LOG_CATEGORY.
#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	extern FLogCategory CategoryName;
#define DEFINE_LOG_CATEGORY(CategoryName, DefaultVerbosity) \
	FLogCategory CategoryName(TEXT(#CategoryName), ELogVerbosity::DefaultVerbosity);

// The attribute counts from 1: Format is parameter 3 and its values start at 4, so the compiler
// can check them against the format.
void LogfImpl(const FLogCategory& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
	__attribute__((format(printf, 3, 4)));

// UE_LOG(Category, Verbosity, TEXT("format"), ...): printf-style; the line is formatted only when the
// category lets that verbosity through.
#define UE_LOG(CategoryName, Verbosity, Format, ...)                                          \
	do                                                                                        \
	{                                                                                         \
		if (!(CategoryName).IsSuppressed(ELogVerbosity::Verbosity))                           \
		{                                                                                     \
			LogfImpl((CategoryName), ELogVerbosity::Verbosity, Format __VA_OPT__(, ) __VA_ARGS__); \
		}                                                                                     \
	} while (false)

DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All)
