/*
 * Turns JSON manifests on disk into arrays of download entries or company ids. Each loader passes
 * its path to ReadManifest, then walks the elements of the root's "List" array and reads their
 * fields through the small helpers, which give an empty text or a default number instead of
 * failing. No state is kept between calls, so the file is read again each time. The loaders differ
 * in which elements they keep.
 */
#include "Drovik_FunctionBPLibrary.h"

#include "Misc/FileHelper.h"
#include "Serialization/JsonSerializer.h"

namespace
{
// Reads and parses a manifest, writing the reader's line: Log when it is a JSON object, Warning otherwise.
TSharedPtr<FJsonObject> ReadManifest(const FString& Path, const TCHAR* FoundMessage, const TCHAR* MissingMessage)
{
	FString Text;
	// The result is not checked here: a file that cannot be read leaves no text to parse, so it
	// ends in the same warning as malformed JSON.
	FFileHelper::LoadFileToString(Text, *Path);
	TSharedPtr<FJsonObject> Root;
	if (!FJsonSerializer::Deserialize(Text, Root))
	{
		UE_LOG(LogTemp, Warning, TEXT("JsonReaders:: %s"), MissingMessage);
		return nullptr;
	}
	UE_LOG(LogTemp, Log, TEXT("JsonReaders:: %s"), FoundMessage);
	return Root;
}

// The text value of a key: empty unless the key holds a string, a number or a boolean.
FString TextValue(const FJsonObject& Object, const TCHAR* Key)
{
	FString Value;
	Object.TryGetStringField(Key, Value);
	return Value;
}

int32 IntegerValue(const FJsonObject& Object, const TCHAR* Key, int32 Default)
{
	// Stays at Default when the key gives no number, so the caller picks a value that marks
	// absence.
	int32 Value = Default;
	Object.TryGetNumberField(Key, Value);
	return Value;
}

// Empty when the root has no "List" array, which callers then treat like an empty list.
TArray<TSharedPtr<FJsonValue>> ListElements(const FJsonObject& Root)
{
	TArray<TSharedPtr<FJsonValue>> Elements;
	Root.TryGetArrayField(TEXT("List"), Elements);
	return Elements;
}
}

TArray<FDownload_p_InfoSon> UDrovik_FunctionBPLibrary::Load_Project_all_path(FString InputPath, FString& out_num)
{
	TArray<FDownload_p_InfoSon> Result;
	// Emptied before the read, so a failed manifest does not leave the caller's old version in
	// place.
	out_num.Empty();
	const TSharedPtr<FJsonObject> Root =
		ReadManifest(InputPath, TEXT("package_down Is Find"), TEXT("MeshInfoJson IsNot Find!!!"));
	if (!Root)
	{
		return Result;
	}
	out_num = TextValue(*Root, TEXT("version_number"));
	for (const TSharedPtr<FJsonValue>& Element : ListElements(*Root))
	{
		const TSharedPtr<FJsonObject> Entry = Element->AsObject();
		FDownload_p_InfoSon Info;
		Info.Down_Url = TextValue(*Entry, TEXT("Down_Url"));
		Info.Down_save_path = TextValue(*Entry, TEXT("Down_save_path"));
		// An entry needs both its source and its target; one with either text empty is dropped,
		// while the version is still returned.
		if (!Info.Down_Url.IsEmpty() && !Info.Down_save_path.IsEmpty())
		{
			Result.Add(std::move(Info));
		}
	}
	return Result;
}

FString UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(FString Paths, TArray<FDownLoadPaths>& ExportDatas)
{
	ExportDatas.Empty();
	const TSharedPtr<FJsonObject> Root =
		ReadManifest(Paths, TEXT("DownLoadInfosJson Is Find"), TEXT("FinshLineJson IsNot Find!!!"));
	if (!Root)
	{
		return FString();
	}
	const FString Version = TextValue(*Root, TEXT("version_number"));
	const TArray<TSharedPtr<FJsonValue>> Elements = ListElements(*Root);
	TArray<FDownLoadPaths> Entries;
	Entries.Reserve(Elements.Num());
	for (const TSharedPtr<FJsonValue>& Element : Elements)
	{
		const TSharedPtr<FJsonObject> Object = Element->AsObject();
		// Every element gets an entry, even with blank fields, so the output matches the list in
		// count and order.
		FDownLoadPaths& Entry = Entries.Emplace_GetRef();
		Entry.SelfName = TextValue(*Object, TEXT("SelfName"));
		Entry.DownPath = TextValue(*Object, TEXT("DownPath"));
		Entry.Asset_version = TextValue(*Object, TEXT("Asset_version"));
		Entry.Company_ID = IntegerValue(*Object, TEXT("Company_ID"), -1);
	}
	ExportDatas = std::move(Entries);
	return Version;
}

TArray<int32> UDrovik_FunctionBPLibrary::Load_company_all_path(FString InputPath)
{
	TArray<int32> Ids;
	const TSharedPtr<FJsonObject> Root =
		ReadManifest(InputPath, TEXT("DownCompanyInfos Is Find"), TEXT("MeshInfoJson IsNot Find!!!"));
	if (!Root)
	{
		return Ids;
	}
	for (const TSharedPtr<FJsonValue>& Element : ListElements(*Root))
	{
		const int32 Id = IntegerValue(*Element->AsObject(), TEXT("Company_ID"), 0);
		// Ids of 0 or less are dropped, a missing one included since it reads as 0. Duplicates
		// stay: 7, 0, 7 gives 7, 7.
		if (Id > 0)
		{
			Ids.Add(Id);
		}
	}
	return Ids;
}
