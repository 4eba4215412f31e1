#pragma once

#include "CoreMinimal.h"
#include "UpdateTally.h"

#include <cstdio>
#include <string>

// Draws the update on the console. On a terminal each bar (the program files, the necessary assets, each
// company) is one line redrawn in place ("\r" and erase-to-end-of-line) until the next bar begins; while a
// file is in flight its line also shows how long that file has taken so far, so a large file shows that
// the transfer is alive. A line is redrawn at most ten times a second (a new bar and a full bar always
// show). Into a file or pipe the same bars come as plain lines, one whenever a bar passes a tenth of its
// files and one when it is full, so a log of the run stays short and readable.
//
// Times are seconds on any clock that only moves forward.
class FProgressView
{
public:
	FProgressView(std::FILE* InOut, bool bInTerminal) : Out(InOut), bTerminal(bInTerminal) {}

	// One bar: which it is, what its line is headed with, and Handled of Queued files done.
	struct FBar
	{
		std::string Key;
		std::string Label;
		int32 Handled;
		int32 Queued;
	};
	static FBar ProgramBar(int32 Handled, int32 Queued);
	static FBar NecessaryBar(int32 Handled, int32 Queued);
	static FBar CompanyBar(int32 Company, int32 Companies, int32 Handled, int32 Queued);

	// A file of the bar's phase has been handled.
	void ShowBar(const FBar& Bar, double NowSeconds);
	// File Handled + 1 of the bar is in flight (on a terminal only; plain output shows nothing of it).
	void ShowInFlight(const FBar& Bar, double NowSeconds);

	// A line of its own, after the bar in progress.
	void Message(const FString& Text);
	// What each phase handled and the two failure flags, after the update has ended.
	void Summary(const FUpdateTally& Tally, int32 CompaniesDone, int32 Companies, bool bFinished);

	bool IsTerminal() const { return bTerminal; }

	// The shortest time between two drawings of one line on a terminal.
	static constexpr double RedrawSeconds = 0.1;

private:
	// Draws the open bar's line on a terminal, with the time of the file in flight when one is.
	void Draw(const FBar& Bar, double NowSeconds, bool bFileInFlight);
	// Makes Bar the open bar, ending the one before.
	void Open(const FBar& Bar);
	// Ends the bar being redrawn, so that what follows starts on a line of its own.
	void EndBar();

	std::FILE* Out;
	bool bTerminal;
	std::string OpenBarKey; // the bar the cursor is on (terminal) or the last bar printed (plain)
	int32 LastTenth = -1;    // plain lines: the tenth of the bar last printed
	double LastDrawSeconds = 0.0;
	int32 FileInFlight = -1; // terminal: the count of the bar when its file in flight was first seen
	double FileStartSeconds = 0.0;
};
