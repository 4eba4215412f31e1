/*
 * Converts one node of a parsed document to text, integer, object or array. Each conversion picks
 * its case by the node's JSON kind, and the objects and elements handed out point into the same
 * document and share its ownership.
 */
#include "Dom/JsonValue.h"

#include "Dom/JsonObject.h"
#include "JsonDocument.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// The public header holds the node as an untyped pointer; it must be non-null, since it is
// dereferenced unchecked.
const FJsonNode& NodeOf(const void* Node)
{
	return *static_cast<const FJsonNode*>(Node);
}

FString NumberToText(double Value)
{
	// The largest double takes 309 digits, plus sign, point and six decimals, so 512 bytes hold
	// any finite value.
	char Buffer[512];
	std::snprintf(Buffer, sizeof(Buffer), "%.6f", Value);
	std::string Text = Buffer;
	if (Text.find('.') != std::string::npos)
	{
		// "2.500000" becomes "2.5"; "3.000000" becomes "3." and then loses its point.
		Text.erase(Text.find_last_not_of('0') + 1);
		if (Text.back() == '.')
		{
			Text.pop_back();
		}
	}
	// A tiny negative such as -0.0000001 prints as "-0.000000" and is trimmed to "-0".
	if (Text == "-0")
	{
		Text = "0";
	}
	return FString(std::move(Text));
}

int32 LeadingInteger(const std::string& Text)
{
	size_t Index = 0;
	while (Index < Text.size() && std::isspace(static_cast<unsigned char>(Text[Index])))
	{
		++Index;
	}
	bool bNegative = false;
	if (Index < Text.size() && (Text[Index] == '+' || Text[Index] == '-'))
	{
		bNegative = Text[Index] == '-';
		++Index;
	}
	int64 Magnitude = 0;
	// One above the int32 maximum, so that the magnitude of -2147483648 still fits.
	constexpr int64 Limit = int64(std::numeric_limits<int32>::max()) + 1;
	for (; Index < Text.size() && Text[Index] >= '0' && Text[Index] <= '9'; ++Index)
	{
		// Capping at every digit keeps int64 from overflowing however long the text is:
		// "99999999999" stops at 2147483648 and is clamped below to 2147483647.
		Magnitude = std::min(Magnitude * 10 + (Text[Index] - '0'), Limit);
	}
	const int64 Signed = bNegative ? -Magnitude : Magnitude;
	return static_cast<int32>(std::clamp<int64>(Signed, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}
}

FJsonValue::FJsonValue(TSharedPtr<const FJsonDocument> InDocument, const void* InNode)
	: Document(std::move(InDocument)), Node(InNode)
{
}

EJson FJsonValue::Type() const
{
	const FJsonNode& Value = NodeOf(Node);
	if (Value.is_null()) return EJson::Null;
	if (Value.is_string()) return EJson::String;
	if (Value.is_number()) return EJson::Number;
	if (Value.is_boolean()) return EJson::Boolean;
	if (Value.is_array()) return EJson::Array;
	if (Value.is_object()) return EJson::Object;
	return EJson::None;
}

bool FJsonValue::TryGetString(FString& Out) const
{
	const FJsonNode& Value = NodeOf(Node);
	if (Value.is_string())
	{
		Out = FString(Value.get_ref<const std::string&>());
		return true;
	}
	if (Value.is_number())
	{
		// A number beyond the range of a double is held as an infinity, which has no fixed-point text.
		const double Number = Value.get<double>();
		if (!std::isfinite(Number))
		{
			return false;
		}
		Out = NumberToText(Number);
		return true;
	}
	if (Value.is_boolean())
	{
		Out = Value.get<bool>() ? TEXT("true") : TEXT("false");
		return true;
	}
	return false;
}

bool FJsonValue::TryGetNumber(int32& Out) const
{
	const FJsonNode& Value = NodeOf(Node);
	if (Value.is_number())
	{
		const double Number = Value.get<double>();
		// Checked first so the cast cannot overflow; 2147483647.4 is refused although it would
		// round into range. Infinities fail here too.
		if (Number < -2147483648.0 || Number > 2147483647.0)
		{
			return false;
		}
		Out = static_cast<int32>(std::round(Number));
		return true;
	}
	if (Value.is_string())
	{
		Out = LeadingInteger(Value.get_ref<const std::string&>());
		return true;
	}
	if (Value.is_boolean())
	{
		Out = Value.get<bool>() ? 1 : 0;
		return true;
	}
	return false;
}

TSharedPtr<FJsonObject> FJsonValue::AsObject() const
{
	return NodeOf(Node).is_object() ? MakeShared<FJsonObject>(Document, Node) : MakeShared<FJsonObject>();
}

TArray<TSharedPtr<FJsonValue>> FJsonValue::AsArray() const
{
	TArray<TSharedPtr<FJsonValue>> Elements;
	const FJsonNode& Value = NodeOf(Node);
	if (Value.is_array())
	{
		Elements.Reserve(static_cast<int32>(Value.size()));
		for (const FJsonNode& Element : Value)
		{
			// The element points into the document's own array, so it must carry the document
			// along.
			Elements.Add(MakeShared<FJsonValue>(Document, &Element));
		}
	}
	return Elements;
}
