// The progress view's drawing, with the times handed in.
#include "ProgressView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace
{
// What a view writes while Draw runs.
std::string Drawn(bool bTerminal, const std::function<void(FProgressView&)>& Draw)
{
	char* Buffer = nullptr;
	size_t Size = 0;
	std::FILE* Out = ::open_memstream(&Buffer, &Size);
	{
		// The inner scope destroys the view while its stream is still open.
		FProgressView View(Out, bTerminal);
		Draw(View);
	}
	// Buffer and Size are only dependable after a flush or close, so the text is taken after this
	// call. The memory belongs to the caller, hence the free below.
	std::fclose(Out);
	std::string Text(Buffer, Size);
	std::free(Buffer);
	return Text;
}

// The terminal sequence that clears from the cursor to the end of the line, so that a shorter text
// leaves no rest of a longer one.
const std::string Erase = "\x1b[K";
}

TEST(ProgressView, OnATerminalTheFileInFlightShowsItsTimeAtMostTenTimesASecond)
{
	const std::string Out = Drawn(true, [](FProgressView& View) {
		// The calls at 10.03125 and 10.0625 come less than 0.1 s after the first draw and leave no
		// output; 10.125 does, as 0.1 s. The full bar appears although only 0.02 s have passed
		// since the draw before.
		View.ShowInFlight(FProgressView::NecessaryBar(0, 1), 10.0);
		View.ShowInFlight(FProgressView::NecessaryBar(0, 1), 10.03125);
		View.ShowInFlight(FProgressView::NecessaryBar(0, 1), 10.0625);
		View.ShowInFlight(FProgressView::NecessaryBar(0, 1), 10.125);
		View.ShowInFlight(FProgressView::NecessaryBar(0, 1), 72.34);
		View.ShowBar(FProgressView::NecessaryBar(1, 1), 72.36);
	});
	const std::string Bar0 = "Necessary assets    [----------------------------]      0/1";
	EXPECT_EQ(Out, "\r" + Bar0 + "  file 1: 0.0 s" + Erase +
			"\r" + Bar0 + "  file 1: 0.1 s" + Erase +
			"\r" + Bar0 + "  file 1: 62.3 s" + Erase +
			"\rNecessary assets    [############################]      1/1" + Erase);
}

TEST(ProgressView, EachFileInFlightCountsFromWhenItWasFirstSeen)
{
	const std::string Out = Drawn(true, [](FProgressView& View) {
		// File 2 is first seen in flight at 3.5, not when file 1 finished at 3.0, so it shows 0.0
		// s there and 0.5 s at 4.0. The switch to a company bar starts a new line and counts from
		// file 1 again.
		View.ShowInFlight(FProgressView::ProgramBar(0, 2), 1.0);
		View.ShowBar(FProgressView::ProgramBar(1, 2), 3.0);
		View.ShowInFlight(FProgressView::ProgramBar(1, 2), 3.5);
		View.ShowInFlight(FProgressView::ProgramBar(1, 2), 4.0);
		View.ShowInFlight(FProgressView::CompanyBar(1, 2, 0, 3), 4.5);
	});
	const std::string Bar1 = "Program files       [##############--------------]      1/2";
	EXPECT_EQ(Out, "\rProgram files       [----------------------------]      0/2  file 1: 0.0 s" + Erase +
			"\r" + Bar1 + Erase +
			"\r" + Bar1 + "  file 2: 0.0 s" + Erase +
			"\r" + Bar1 + "  file 2: 0.5 s" + Erase +
			"\n\rCompany 1 of 2      [----------------------------]      0/3  file 1: 0.0 s" + Erase);
}

TEST(ProgressView, OnATerminalFastFilesRedrawAtMostTenTimesASecondAndTheFullBarAlwaysShows)
{
	const std::string Out = Drawn(true, [](FProgressView& View) {
		for (int32 Handled = 1; Handled <= 100; ++Handled)
		{
			// Counted from the last draw, the first step past 0.1 s is 26/256 s, so files 1, 27,
			// 53 and 79 draw, and then 100 as the full bar.
			View.ShowBar(FProgressView::ProgramBar(Handled, 100), Handled / 256.0);
		}
	});
	size_t Draws = 0;
	// Each draw on a terminal starts with one carriage return, so counting them counts the draws.
	for (size_t At = Out.find('\r'); At != std::string::npos; At = Out.find('\r', At + 1))
	{
		++Draws;
	}
	// 0.39 s of files: the first, one per tenth of a second after it, and the full bar.
	EXPECT_EQ(Draws, 5u) << Out;
	EXPECT_EQ(Out.substr(Out.rfind('\r')), "\rProgram files       [############################]    100/100" + Erase);
}

TEST(ProgressView, PlainOutputShowsNoFileInFlightAndKeepsItsLines)
{
	const std::string Out = Drawn(false, [](FProgressView& View) {
		// Calls for a file in flight must add nothing here, not even the two that lie 8 s apart.
		// Each ShowBar gives one line ended by a newline, without carriage return or erase
		// sequence.
		View.ShowInFlight(FProgressView::ProgramBar(0, 2), 1.0);
		View.ShowBar(FProgressView::ProgramBar(1, 2), 1.5);
		View.ShowInFlight(FProgressView::ProgramBar(1, 2), 1.6);
		View.ShowInFlight(FProgressView::ProgramBar(1, 2), 9.6);
		View.ShowBar(FProgressView::ProgramBar(2, 2), 9.7);
	});
	EXPECT_EQ(Out, "Program files       [##############--------------]      1/2\n"
				   "Program files       [############################]      2/2\n");
}
