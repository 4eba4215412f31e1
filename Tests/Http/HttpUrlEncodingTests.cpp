/*
 * Checks how URLs are made fit to send, first on two encoders called directly and then through
 * requests to the loopback server. EncodeUrlForSending takes a whole URL and leaves its syntax
 * alone, while UrlEncode takes a single component and escapes separators and "%" as well. The
 * fixture tests then compare the key the server saw with the file on disk, and the log line with
 * the URL as the caller wrote it.
 */
#include "GenericPlatform/GenericPlatformHttp.h"
#include "HttpTestFixture.h"
#include "HttpUrlEncoding.h"
#include "LogCapture.h"

#include <fstream>

TEST(HttpUrlEncoding, OnlyBytesThatMayNotStandInAUrlAreEncoded)
{
	struct FCase
	{
		std::string Given;
		std::string Sent;
	};
	// The literals are split after \x9f because a hex escape takes all hex digits that follow it,
	// so an "e" written directly behind would become part of the escape.
	const FCase Cases[] = {
		{"https://b.example/asset/My Folder/Harbour Night.umap", "https://b.example/asset/My%20Folder/Harbour%20Night.umap"},
		{"https://b.example/Stra\xc3\x9f" "e/\xe6\xb8\xaf.pak", "https://b.example/Stra%C3%9Fe/%E6%B8%AF.pak"},
		{"https://b.example/\t\x01\x1f\x7f", "https://b.example/%09%01%1F%7F"},
		{"https://b.example/\"<>\\^`{|}", "https://b.example/%22%3C%3E%5C%5E%60%7B%7C%7D"},
		// Already valid: an encoded byte, separators, query, fragment and "+" go out as given.
		{"https://b.example/a%20b/c+d?x=1&y=%2F#top", "https://b.example/a%20b/c+d?x=1&y=%2F#top"},
		{"https://b.example/-._~!$&'()*,;=:@[]", "https://b.example/-._~!$&'()*,;=:@[]"},
		{"", ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(EncodeUrlForSending(FString(Case.Given)), Case.Sent) << Case.Given;
	}
}

TEST(HttpUrlEncoding, UrlEncodeKeepsOnlyUnreservedBytes)
{
	struct FCase
	{
		std::string Given;
		std::string Encoded;
	};
	// The zero-byte case gives its length of 4, since a std::string made from the literal alone
	// would end at "\0". "%41.txt" becomes "%2541.txt": a percent sign is plain data here, so
	// nothing counts as already encoded.
	const FCase Cases[] = {
		{"AZaz09-._~", "AZaz09-._~"},
		{"a+b.dat", "a%2Bb.dat"},
		{"100% done.txt", "100%25%20done.txt"},
		{"%41.txt", "%2541.txt"},
		{"q?x#1&k=v", "q%3Fx%231%26k%3Dv"},
		{"My Folder/Maps", "My%20Folder%2FMaps"},
		{"Stra\xc3\x9f" "e\xe6\xb8\xaf", "Stra%C3%9Fe%E6%B8%AF"},
		{std::string("\0\x01\x7f\xff", 4), "%00%01%7F%FF"},
		{"!$'()*,;:@[]\"<>\\^`{|}", "%21%24%27%28%29%2A%2C%3B%3A%40%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D"},
		{"", ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FGenericPlatformHttp::UrlEncode(FString(Case.Given)).ToStdString(), Case.Encoded) << Case.Given;
	}
}

TEST_F(FHttpTest, KeysThatMayNotStandInAUrlAreFetched)
{
	struct FCase
	{
		std::string Key;      // the object's name in the bucket
		std::string UrlPath;  // as the caller writes it in the URL
	};
	const FCase Cases[] = {
		{"Harbour Night.umap", "Harbour Night.umap"},
		{"My Folder/a b/c.txt", "My Folder/a b/c.txt"},
		{"Stra\xc3\x9f" "e/\xc3\x9c" "ber.pak", "Stra\xc3\x9f" "e/\xc3\x9c" "ber.pak"},
		// A URL's "+" and "%XX" go out as written, and the store reads them as a space and the byte.
		{"a b {1}.bin", "a+b {1}.bin"},
		{"a+b.bin", "a%2Bb.bin"},
		{"literal encoded.bin", "literal%20encoded.bin"},
	};
	for (const FCase& Case : Cases)
	{
		// The folders come first because an ofstream does not create them.
		std::filesystem::create_directories((Root / Case.Key).parent_path());
		std::ofstream(Root / Case.Key, std::ios::binary) << "body of " << Case.Key;
	}
	for (const FCase& Case : Cases)
	{
		FLogCapture Log;
		// One server serves the whole loop, so its record is emptied to let RequestedPaths be
		// compared with a single key.
		Server->ClearRequests();
		const std::string URL = Server->Url(Case.UrlPath);
		const FOutcome Outcome = Fetch(URL);
		ASSERT_TRUE(Outcome.Response) << URL;
		EXPECT_EQ(Outcome.Response->GetResponseCode(), 200) << URL;
		EXPECT_EQ(BodyOf(Outcome), "body of " + Case.Key) << URL;
		EXPECT_EQ(Server->RequestedPaths(), std::vector<std::string>{Case.Key}) << URL;
		EXPECT_TRUE(Log.MessagesContaining("refused").empty()) << URL;
	}
}

TEST_F(FHttpTest, LinesOfAFailedTransferNameTheUrlAsGiven)
{
	FLogCapture Log;
	const std::string URL = Server->Url("no such/file.bin");
	Server->Script("no such/file.bin", corv::tools::PathScript::DropConnection());
	const FOutcome Outcome = Fetch(URL);
	EXPECT_FALSE(Outcome.Response);
	const std::vector<std::string> Lines = Log.MessagesContaining("no response");
	ASSERT_EQ(Lines.size(), 1u);
	// rfind from position 0 can match at the start alone, which makes this a prefix test: the
	// space must still be a space and not "%20", while the reason behind the prefix is left open.
	EXPECT_EQ(Lines[0].rfind("GET " + URL + ": no response: ", 0), 0u) << Lines[0];
}
