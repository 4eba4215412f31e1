#pragma once

#include "Containers/UnrealString.h"
#include "UObject/ObjectMacros.h"

class UDataTable;

// Base of every record type that can serve as the row of a data table. Its two row notifications do
// nothing unless a row type overrides them.
struct FTableRowBase
{
	DECLARE_STRUCT(FTableRowBase)

	virtual ~FTableRowBase() = default;
	virtual void OnPostDataImport(const UDataTable*, const FString&) {}
	virtual void OnDataTableChanged(const UDataTable*, const FString&) {}
};
