#include "JsonOverflowingNumbers.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

namespace
{
bool IsDigit(char Character)
{
	return Character >= '0' && Character <= '9';
}

// Moves Index past a run of digits; false when there was none.
bool SkipDigits(std::string_view Text, size_t& Index)
{
	const size_t Start = Index;
	while (Index < Text.size() && IsDigit(Text[Index]))
	{
		++Index;
	}
	return Index > Start;
}

// The grammar of a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?. Only such a token is ever
// replaced, so the replacement never turns a broken document into a valid one.
bool IsJsonNumber(std::string_view Token)
{
	size_t Index = Token.starts_with('-') ? 1 : 0;
	if (Index < Token.size() && Token[Index] == '0')
	{
		++Index;
	}
	else if (!SkipDigits(Token, Index))
	{
		return false;
	}
	if (Index < Token.size() && Token[Index] == '.' && !SkipDigits(Token, ++Index))
	{
		return false;
	}
	if (Index < Token.size() && (Token[Index] == 'e' || Token[Index] == 'E'))
	{
		++Index;
		if (Index < Token.size() && (Token[Index] == '+' || Token[Index] == '-'))
		{
			++Index;
		}
		if (!SkipDigits(Token, Index))
		{
			return false;
		}
	}
	return Index == Token.size();
}

// Whether the parser's conversion (strtod, as nlohmann/json does it) gives an infinity. Without an exponent a
// token needs more than 308 digits for that, so the common number is judged by its length alone. The
// conversion runs in the "C" locale, whatever the process's locale says about the decimal point.
bool Overflows(std::string_view Token)
{
	if (Token.size() <= 308 && Token.find_first_of("eE") == std::string_view::npos)
	{
		return false;
	}
	static const locale_t CLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
	return IsJsonNumber(Token) && std::isinf(::strtod_l(std::string(Token).c_str(), nullptr, CLocale));
}

bool IsNumberCharacter(char Character)
{
	return IsDigit(Character) || Character == '-' || Character == '+' || Character == '.' || Character == 'e' ||
		Character == 'E';
}

// One number that the scan wrote as 0.
struct FReplacedNumber
{
	size_t NumberIndex; // among all number tokens of the document, in order
	bool bNegative;
};

// Text with every overflowing number token written as 0, and those numbers in document order.
std::string ReplaceOverflowingNumbers(std::string_view Text, std::vector<FReplacedNumber>& OutReplaced)
{
	std::string Result;
	size_t Copied = 0;
	size_t NumberIndex = 0;
	size_t Index = 0;
	while (Index < Text.size())
	{
		const char Character = Text[Index];
		if (Character == '"')
		{
			// A string, keys included, up to its closing quote; an escape hides the character after it.
			for (++Index; Index < Text.size() && Text[Index] != '"'; Index += Text[Index] == '\\' ? 2 : 1)
			{
			}
			++Index;
		}
		else if (Character == '-' || IsDigit(Character))
		{
			size_t End = Index + 1;
			while (End < Text.size() && IsNumberCharacter(Text[End]))
			{
				++End;
			}
			if (Overflows(Text.substr(Index, End - Index)))
			{
				Result.append(Text.substr(Copied, Index - Copied)).append(1, '0');
				Copied = End;
				OutReplaced.push_back({NumberIndex, Character == '-'});
			}
			++NumberIndex;
			Index = End;
		}
		else
		{
			++Index;
		}
	}
	return OutReplaced.empty() ? std::string() : Result.append(Text.substr(Copied));
}

// nlohmann/json's own document builder, told which numbers were replaced: it counts the numbers as the parse
// meets them (in document order, as the scan counted them) and stores an infinity for each replaced one.
class FRestoringDocumentBuilder : public nlohmann::detail::json_sax_dom_parser<FJsonNode>
{
public:
	FRestoringDocumentBuilder(FJsonNode& Root, const std::vector<FReplacedNumber>& InReplaced)
		: json_sax_dom_parser(Root, /*allow_exceptions=*/false), Replaced(InReplaced)
	{
	}

	bool number_integer(FJsonNode::number_integer_t Value)
	{
		return IsReplaced() ? StoreInfinity() : json_sax_dom_parser::number_integer(Value);
	}
	bool number_unsigned(FJsonNode::number_unsigned_t Value)
	{
		return IsReplaced() ? StoreInfinity() : json_sax_dom_parser::number_unsigned(Value);
	}
	bool number_float(FJsonNode::number_float_t Value, const FJsonNode::string_t& Text)
	{
		return IsReplaced() ? StoreInfinity() : json_sax_dom_parser::number_float(Value, Text);
	}

private:
	bool IsReplaced()
	{
		const bool bReplaced = Next < Replaced.size() && Replaced[Next].NumberIndex == NumbersRead;
		++NumbersRead;
		return bReplaced;
	}
	bool StoreInfinity()
	{
		const double Infinity = std::numeric_limits<double>::infinity();
		return json_sax_dom_parser::number_float(Replaced[Next++].bNegative ? -Infinity : Infinity, {});
	}

	const std::vector<FReplacedNumber>& Replaced;
	size_t Next = 0;
	size_t NumbersRead = 0;
};
}

FJsonNode FJsonOverflowingNumbers::Parse(std::string_view Text)
{
	std::vector<FReplacedNumber> Replaced;
	const std::string ReplacedText = ReplaceOverflowingNumbers(Text, Replaced);
	FJsonNode Root(FJsonNode::value_t::discarded);
	if (!Replaced.empty())
	{
		FRestoringDocumentBuilder Builder(Root, Replaced);
		if (!FJsonNode::sax_parse(ReplacedText, &Builder))
		{
			Root = FJsonNode(FJsonNode::value_t::discarded);
		}
	}
	return Root;
}
