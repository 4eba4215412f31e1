/*
 * Keeps running counts for each phase of the update. The three public recorders choose the phase's
 * entry and pass it to Record, which overwrites Queued and Handled with the event's numbers but
 * adds up Failed itself.
 */
#include "UpdateTally.h"

void FUpdateTally::Record(FPhaseTally& Phase, int32 Queued, int32 Handled, bool bTimedOut, bool bSpaceNotEnough)
{
	Phase.Queued = Queued;
	Phase.Handled = Handled;
	// With only the space flag raised at three events in a row, just the first adds a failure.
	// That works because RecordFlags runs after this test and has set bSawSpaceNotEnough by the
	// second event.
	if (bTimedOut || (bSpaceNotEnough && !bSawSpaceNotEnough))
	{
		++Phase.Failed;
	}
	RecordFlags(bTimedOut, bSpaceNotEnough);
}

void FUpdateTally::RecordProgramFile(int32 Queued, int32 Handled, bool bTimedOut, bool bSpaceNotEnough)
{
	Record(ProgramFiles, Queued, Handled, bTimedOut, bSpaceNotEnough);
}

void FUpdateTally::RecordNecessaryAsset(int32 Queued, int32 Handled, bool bTimedOut, bool bSpaceNotEnough)
{
	Record(NecessaryAssets, Queued, Handled, bTimedOut, bSpaceNotEnough);
}

void FUpdateTally::RecordCompanyAsset(int32 Company, int32 Companies, int32 Queued, int32 Handled, bool bTimedOut,
	bool bSpaceNotEnough)
{
	if (Company < 1)
	{
		return;
	}
	// Company 3 of 5 on an empty array makes five zeroed entries, so the index below is always in
	// range.
	while (CompanyAssets.Num() < Company || CompanyAssets.Num() < Companies)
	{
		CompanyAssets.Add(FPhaseTally());
	}
	Record(CompanyAssets[Company - 1], Queued, Handled, bTimedOut, bSpaceNotEnough);
}

void FUpdateTally::RecordFlags(bool bTimedOut, bool bSpaceNotEnough)
{
	bSawTimeOut |= bTimedOut;
	bSawSpaceNotEnough |= bSpaceNotEnough;
}

FPhaseTally FUpdateTally::CompanyTotal() const
{
	FPhaseTally Total;
	for (const FPhaseTally& Company : CompanyAssets)
	{
		Total.Queued += Company.Queued;
		Total.Handled += Company.Handled;
		Total.Failed += Company.Failed;
	}
	return Total;
}
