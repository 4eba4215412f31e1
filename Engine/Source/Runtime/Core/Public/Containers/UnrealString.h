#pragma once

#include "CoreTypes.h"

#include <cstdarg>
#include <string>
#include <string_view>

namespace ESearchCase
{
enum Type
{
	CaseSensitive,
	IgnoreCase,
};
}

// UTF-8 text. Equality with == ignores the case of the ASCII letters A-Z only; every other byte must match,
// and two empty texts are equal. Lengths and positions count bytes.
class FString
{
public:
	FString() = default;
	FString(const TCHAR* Text) : Data(Text ? Text : "") {}
	explicit FString(std::string Text) : Data(std::move(Text)) {}
	explicit FString(std::string_view Text) : Data(Text) {}

	const TCHAR* operator*() const { return Data.c_str(); }
	const std::string& ToStdString() const { return Data; }
	std::string_view View() const { return Data; }

	int32 Len() const { return static_cast<int32>(Data.size()); }
	bool IsEmpty() const { return Data.empty(); }
	void Empty() { Data.clear(); }

	bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	bool operator==(const FString& Other) const { return Equals(Other, ESearchCase::IgnoreCase); }
	bool operator==(const TCHAR* Other) const { return Equals(FString(Other), ESearchCase::IgnoreCase); }

	bool Contains(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	// Position of the first occurrence, or INDEX_NONE.
	int32 Find(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;

	// Every occurrence of From replaced by To, scanning left to right without overlap.
	FString Replace(const FString& From, const FString& To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	FString Left(int32 Count) const;
	FString LeftChop(int32 Count) const;
	FString Mid(int32 Start, int32 Count = INT32_MAX) const;

	FString& operator+=(const FString& Other) { Data += Other.Data; return *this; }
	FString& operator+=(const TCHAR* Other) { Data += Other; return *this; }
	FString& AppendChar(TCHAR Character) { Data += Character; return *this; }

	friend FString operator+(FString Lhs, const FString& Rhs) { Lhs.Data += Rhs.Data; return Lhs; }
	friend FString operator+(FString Lhs, const TCHAR* Rhs) { Lhs.Data += Rhs; return Lhs; }
	friend FString operator+(const TCHAR* Lhs, const FString& Rhs) { return FString(Lhs) + Rhs; }

	static FString FromInt(int32 Value) { return FString(std::to_string(Value)); }
	static FString Printf(const TCHAR* Format, ...) __attribute__((format(printf, 1, 2)));
	static FString PrintfV(const TCHAR* Format, va_list Args);

private:
	std::string Data;
};

// ASCII-only case folding, shared by every comparison that ignores case.
inline char ToLowerAscii(char Character)
{
	return (Character >= 'A' && Character <= 'Z') ? static_cast<char>(Character - 'A' + 'a') : Character;
}
bool EqualsIgnoreAsciiCase(std::string_view A, std::string_view B);
