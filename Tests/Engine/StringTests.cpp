/*
 * Fixes the comparison, search and editing rules of the string class on small inputs. Case is
 * ignored by the equality operator, by searches and by replacement unless a case-sensitive mode is
 * asked for, and folding covers ASCII letters alone. Expected texts are compared as standard
 * strings, since the class's own equality would hide a difference in case.
 */
#include "Containers/UnrealString.h"

#include <gtest/gtest.h>

struct FEqualityCase
{
	const char* A;
	const char* B;
	bool bEqual;
};

TEST(FStringTest, EqualityIgnoresAsciiCaseOnly)
{
	const FEqualityCase Cases[] = {
		{"", "", true},
		{"Brannoch-Win64-Shipping.exe", "brannoch-win64-shipping.EXE", true},
		{"1.0.3a", "1.0.3A", true},
		{"1.0.3", "1.0.3 ", false},
		{"", "a", false},
		{"\xC3\x84pfel", "\xC3\xA4pfel", false}, // Ä vs ä: not folded
		{"[", "{", false},                        // 0x5B vs 0x7B differ by the case bit but are not letters
		{"@", "`", false},
	};
	for (const FEqualityCase& Case : Cases)
	{
		EXPECT_EQ(FString(Case.A) == FString(Case.B), Case.bEqual) << Case.A << " vs " << Case.B;
	}
	// Equals respects case by default, unlike the operator used in the loop above.
	EXPECT_FALSE(FString("abc").Equals(FString("ABC")));
	EXPECT_TRUE(FString("abc").Equals(FString("ABC"), ESearchCase::IgnoreCase));
}

TEST(FStringTest, SearchAndReplace)
{
	EXPECT_TRUE(FString("ShopWebInfo.json").Contains(FString("WebInfo.json")));
	EXPECT_TRUE(FString("shopwebinfo.JSON").Contains(FString("WebInfo.json")));
	EXPECT_FALSE(FString("WebInfo.jso").Contains(FString("WebInfo.json")));
	EXPECT_TRUE(FString("Brannoch-Win64-Shipping.EXE").EndsWith(FString(".exe")));
	EXPECT_EQ(FString("2026.01.02-03.04.05").Replace(".", "").Replace("-", "").ToStdString(), "20260102030405");
	// The capital A in the middle stays, as the mode is case-sensitive.
	EXPECT_EQ(FString("aAa").Replace("a", "b", ESearchCase::CaseSensitive).ToStdString(), "bAb");
	EXPECT_EQ(FString("abc").LeftChop(1).ToStdString(), "ab");
	// Chopping five characters from three gives an empty string, not an error.
	EXPECT_EQ(FString("abc").LeftChop(5).ToStdString(), "");
	EXPECT_EQ(FString::Printf("%s Corv:%s", "L", "M").ToStdString(), "L Corv:M");
}
