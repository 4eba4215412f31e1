#include "Containers/StringConv.h"

#include <gtest/gtest.h>

TEST(StringConvTest, Utf16BecomesUtf8)
{
	const struct
	{
		const char16_t* Wide;
		const char* Utf8;
	} Cases[] = {
		{u"", ""},
		{u"Brannoch-Win64-Shipping.exe", "Brannoch-Win64-Shipping.exe"},
		{u"Caf\u00e9 \u20ac", "Caf\xC3\xA9 \xE2\x82\xAC"},
		{u"\U0001F600!", "\xF0\x9F\x98\x80!"},                          // a surrogate pair
		{u"a\xD800" "b", "a\xEF\xBF\xBD" "b"},                          // a lone high surrogate
		{u"\xDC00", "\xEF\xBF\xBD"},                                    // a lone low surrogate
		{u"\xD800", "\xEF\xBF\xBD"},                                    // a high surrogate at the end
	};
	for (const auto& Case : Cases)
	{
		const FUTF16ToTCHAR Converted(Case.Wide);
		EXPECT_STREQ(Converted.Get(), Case.Utf8);
		EXPECT_EQ(Converted.Length(), static_cast<int32>(std::char_traits<char>::length(Case.Utf8)));
	}
	EXPECT_STREQ(UTF16_TO_TCHAR(nullptr), "");
}
