// The wire form of the download server's URLs: the names below the base URL go out as a standard S3 client
// sends an object key, the base URL as configured.
#include "corv_ObjectUrl.h"

#include <gtest/gtest.h>

TEST(ObjectUrl, NamesBelowTheBaseUrlGoOutAsObjectKeys)
{
	const std::string Base = "https://b.example/Wexmoor/Windows/";
	struct FCase
	{
		std::string BelowBase;
		std::string Sent;
	};
	const FCase Cases[] = {
		{"json/package_down.json", "json/package_down.json"},
		{"json/-1/DownLoadCompanyInfos.json", "json/-1/DownLoadCompanyInfos.json"},
		{"program/Wexmoor/a+b.dat", "program/Wexmoor/a%2Bb.dat"},
		{"asset/Common/100% done.txt", "asset/Common/100%25%20done.txt"},
		{"asset/Common/%41.txt", "asset/Common/%2541.txt"},
		{"asset/Common/a%20b.dat", "asset/Common/a%2520b.dat"},
		{"asset/Common/q?x.dat", "asset/Common/q%3Fx.dat"},
		{"asset/Common/h#1.dat", "asset/Common/h%231.dat"},
		{"asset/Common/k&v=1.dat", "asset/Common/k%26v%3D1.dat"},
		{"asset/\xc3\x9c" "ber/Stra\xc3\x9f" "e.pak", "asset/%C3%9Cber/Stra%C3%9Fe.pak"},
		{"asset/Win\\Dir/x.bin", "asset/Win%5CDir/x.bin"},
		{"asset//twice/", "asset//twice/"},
		{"", ""},
	};
	for (const FCase& Case : Cases)
	{
		const FString Sent = CorvObjectUrl::ForSending(FString(Base + Case.BelowBase), FString(Base));
		EXPECT_EQ(Sent.ToStdString(), Base + Case.Sent) << Case.BelowBase;
	}
}

TEST(ObjectUrl, BaseUrlAndOtherUrlsGoOutAsGiven)
{
	// An endpoint written with its own escapes keeps them: it is sent as configured.
	const std::string Base = "https://b.example/my%20bucket+x/Wexmoor/Windows/";
	EXPECT_EQ(CorvObjectUrl::ForSending(FString(Base + "program/a b"), FString(Base)).ToStdString(),
		Base + "program/a%20b");
	struct FCase
	{
		std::string URL;
		std::string BaseURL;
	};
	const FCase Untouched[] = {
		{"https://other.example/a b+c?x=1", Base},
		{"HTTPS://B.EXAMPLE/my%20bucket+x/Wexmoor/Windows/a b", Base},
		{"https://b.example/my%20bucket+x/Wexmoor/a b", Base},
		{"https://b.example/a b+c?x=1", ""},
	};
	for (const FCase& Case : Untouched)
	{
		EXPECT_EQ(CorvObjectUrl::ForSending(FString(Case.URL), FString(Case.BaseURL)).ToStdString(), Case.URL)
			<< Case.URL;
	}
}
