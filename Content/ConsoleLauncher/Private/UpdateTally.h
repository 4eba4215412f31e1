#pragma once

#include "CoreMinimal.h"

// Files of one phase (or of one company) as the progress events told them.
struct FPhaseTally
{
	int32 Queued = 0;
	int32 Handled = 0;
	int32 Failed = 0;
};

// What the update has done so far, gathered from the progress events: files queued, handled and failed
// for the program package, the necessary assets and each company. A file failed when the failure flags
// said so at its event (a success clears Down_timer_out; Down_space_no_enough is never cleared, so only
// the file that raised it counts). Flags seen at any moment are kept, since the system's own flag only
// tells about the latest download.
class FUpdateTally
{
public:
	void RecordProgramFile(int32 Queued, int32 Handled, bool bTimedOut, bool bSpaceNotEnough);
	void RecordNecessaryAsset(int32 Queued, int32 Handled, bool bTimedOut, bool bSpaceNotEnough);
	// Company is the 1-based number of the company in hand, of Companies.
	void RecordCompanyAsset(int32 Company, int32 Companies, int32 Queued, int32 Handled, bool bTimedOut,
		bool bSpaceNotEnough);
	// The flags as they stand when no file event reports them (a list download that failed, say).
	void RecordFlags(bool bTimedOut, bool bSpaceNotEnough);

	const FPhaseTally& Program() const { return ProgramFiles; }
	const FPhaseTally& Necessary() const { return NecessaryAssets; }
	// One entry per company number seen; companies whose lists queued nothing stay zero.
	const TArray<FPhaseTally>& Companies() const { return CompanyAssets; }
	FPhaseTally CompanyTotal() const;

	bool SawTimeOut() const { return bSawTimeOut; }
	bool SawSpaceNotEnough() const { return bSawSpaceNotEnough; }
	bool SawFailure() const { return bSawTimeOut || bSawSpaceNotEnough; }

private:
	void Record(FPhaseTally& Phase, int32 Queued, int32 Handled, bool bTimedOut, bool bSpaceNotEnough);

	FPhaseTally ProgramFiles;
	FPhaseTally NecessaryAssets;
	TArray<FPhaseTally> CompanyAssets;
	bool bSawTimeOut = false;
	bool bSawSpaceNotEnough = false;
};
