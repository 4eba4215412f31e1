#pragma once

#include "CoreMinimal.h"
#include "UpdateTally.h"

#include <cstdio>
#include <string>

// Draws the update on the console. On a terminal each bar (the program files, the necessary assets, each
// company) is one line redrawn in place ("\r" and erase-to-end-of-line) until the next bar begins; into a
// file or pipe the same bars come as plain lines, one whenever a bar passes a tenth of its files and one
// when it is full, so a log of the run stays short and readable.
class FProgressView
{
public:
	FProgressView(std::FILE* InOut, bool bInTerminal) : Out(InOut), bTerminal(bInTerminal) {}

	void ShowProgramFiles(int32 Handled, int32 Queued);
	void ShowNecessaryAssets(int32 Handled, int32 Queued);
	void ShowCompanyAssets(int32 Company, int32 Companies, int32 Handled, int32 Queued);

	// A line of its own, after the bar in progress.
	void Message(const FString& Text);
	// What each phase handled and the two failure flags, after the update has ended.
	void Summary(const FUpdateTally& Tally, int32 CompaniesDone, int32 Companies, bool bFinished);

	bool IsTerminal() const { return bTerminal; }

private:
	void ShowBar(const std::string& Key, const std::string& Label, int32 Handled, int32 Queued);
	// Ends the bar being redrawn, so that what follows starts on a line of its own.
	void EndBar();

	std::FILE* Out;
	bool bTerminal;
	std::string OpenBarKey; // the bar the cursor is on (terminal) or the last bar printed (plain)
	int32 LastTenth = -1;    // plain lines: the tenth of the bar last printed
};
