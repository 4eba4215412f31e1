/*
 * Draws download progress and the closing summary on one output stream, in one of two ways. On a
 * terminal a single line is redrawn in place, at a limited rate; elsewhere whole lines are
 * printed, about one per tenth of progress. The key of the open bar ties the calls together: a bar
 * with another key ends the current one and resets its state, and messages and the summary end it
 * before they print.
 */
#include "ProgressView.h"

#include <algorithm>

namespace
{
constexpr int32 BarWidth = 28;

std::string Bar(int32 Handled, int32 Queued)
{
	// Widened to 64 bits so that the product cannot overflow. 5 of 20 fills 5 * 28 / 20 = 7 cells;
	// an empty queue shows a full bar.
	const int32 Filled =
		Queued > 0 ? static_cast<int32>(std::clamp<int64>(int64(Handled) * BarWidth / Queued, 0, BarWidth)) : BarWidth;
	std::string Result = "[";
	Result.append(static_cast<size_t>(Filled), '#').append(static_cast<size_t>(BarWidth - Filled), '-').append("]");
	return Result;
}

std::string Line(const std::string& Label, int32 Handled, int32 Queued)
{
	char Counts[48];
	std::snprintf(Counts, sizeof(Counts), " %6d/%d", Handled, Queued);
	char Padded[32];
	std::snprintf(Padded, sizeof(Padded), "%-20s", Label.c_str());
	return Padded + Bar(Handled, Queued) + Counts;
}

const char* YesNo(bool bValue)
{
	return bValue ? "yes" : "no";
}

// "  Label                 5 of 5 handled, 0 failed" plus Detail, or "nothing fetched".
std::string PhaseLine(const char* Label, const FPhaseTally& Phase, const std::string& Detail = std::string())
{
	char Text[160];
	if (Phase.Queued == 0 && Phase.Handled == 0)
	{
		std::snprintf(Text, sizeof(Text), "  %-22s nothing fetched%s\n", Label, Detail.c_str());
	}
	else
	{
		std::snprintf(Text, sizeof(Text), "  %-22s %d of %d handled, %d failed%s\n", Label, Phase.Handled, Phase.Queued,
			Phase.Failed, Detail.c_str());
	}
	return Text;
}
}

FProgressView::FBar FProgressView::ProgramBar(int32 Handled, int32 Queued)
{
	return {"program", "Program files", Handled, Queued};
}

FProgressView::FBar FProgressView::NecessaryBar(int32 Handled, int32 Queued)
{
	return {"necessary", "Necessary assets", Handled, Queued};
}

FProgressView::FBar FProgressView::CompanyBar(int32 Company, int32 Companies, int32 Handled, int32 Queued)
{
	return {"company " + std::to_string(Company), "Company " + std::to_string(Company) + " of " + std::to_string(Companies),
		Handled, Queued};
}

void FProgressView::ShowBar(const FBar& Bar, double NowSeconds)
{
	// Must be read before Open, which makes this bar's key the open one.
	const bool bNewBar = Bar.Key != OpenBarKey;
	Open(Bar);
	if (bTerminal)
	{
		// A new bar and a completed one are drawn regardless of the redraw interval, so the final
		// count is not lost.
		if (bNewBar || Bar.Handled == Bar.Queued || NowSeconds - LastDrawSeconds >= RedrawSeconds)
		{
			Draw(Bar, NowSeconds, false);
		}
		return;
	}
	// 3 of 25 gives 30 / 25 = tenth 1, and 4 of 25 gives 1 again, so the second prints nothing.
	const int32 Tenth =
		Bar.Queued > 0 ? static_cast<int32>(std::clamp<int64>(int64(Bar.Handled) * 10 / Bar.Queued, 0, 10)) : 10;
	if (Tenth == LastTenth && Bar.Handled != Bar.Queued)
	{
		return;
	}
	LastTenth = Tenth;
	std::fprintf(Out, "%s\n", Line(Bar.Label, Bar.Handled, Bar.Queued).c_str());
	std::fflush(Out);
}

void FProgressView::ShowInFlight(const FBar& Bar, double NowSeconds)
{
	if (!bTerminal)
	{
		return;
	}
	const bool bNewBar = Bar.Key != OpenBarKey;
	Open(Bar);
	// A changed handled count means the next file has begun, so its clock restarts. Open's -1 also
	// starts the clock when ShowBar opened the bar first.
	if (bNewBar || FileInFlight != Bar.Handled)
	{
		FileInFlight = Bar.Handled;
		FileStartSeconds = NowSeconds;
	}
	if (bNewBar || NowSeconds - LastDrawSeconds >= RedrawSeconds)
	{
		Draw(Bar, NowSeconds, true);
	}
}

void FProgressView::Draw(const FBar& Bar, double NowSeconds, bool bFileInFlight)
{
	std::string Text = Line(Bar.Label, Bar.Handled, Bar.Queued);
	if (bFileInFlight)
	{
		char Elapsed[64];
		std::snprintf(Elapsed, sizeof(Elapsed), "  file %d: %.1f s", Bar.Handled + 1, NowSeconds - FileStartSeconds);
		Text += Elapsed;
	}
	// The carriage return goes back to the line's start, and the escape sequence erases what a
	// longer earlier text left behind.
	std::fprintf(Out, "\r%s\x1b[K", Text.c_str());
	std::fflush(Out);
	LastDrawSeconds = NowSeconds;
}

void FProgressView::Open(const FBar& Bar)
{
	if (Bar.Key != OpenBarKey)
	{
		EndBar();
		OpenBarKey = Bar.Key;
		LastTenth = -1;
		FileInFlight = -1;
	}
}

void FProgressView::EndBar()
{
	// The terminal bar has no newline of its own; without this one, the next text would run on
	// behind it.
	if (bTerminal && !OpenBarKey.empty())
	{
		std::fputc('\n', Out);
	}
	OpenBarKey.clear();
}

void FProgressView::Message(const FString& Text)
{
	EndBar();
	std::fprintf(Out, "%s\n", *Text);
	std::fflush(Out);
}

void FProgressView::Summary(const FUpdateTally& Tally, int32 CompaniesDone, int32 Companies, bool bFinished)
{
	EndBar();
	std::string Text = bFinished ? "Update finished.\n" : "Update stopped before it finished.\n";
	Text += PhaseLine("Program files", Tally.Program());
	Text += PhaseLine("Necessary assets", Tally.Necessary());
	// Negative company counts are shown as 0.
	Text += PhaseLine("Company assets", Tally.CompanyTotal(),
		" (" + std::to_string(std::max(CompaniesDone, 0)) + " of " + std::to_string(std::max(Companies, 0)) + " companies)");
	char Flags[160];
	std::snprintf(Flags, sizeof(Flags), "  %-22s %s\n  %-22s %s\n", "Down_timer_out", YesNo(Tally.SawTimeOut()),
		"Down_space_no_enough", YesNo(Tally.SawSpaceNotEnough()));
	Text += Flags;
	std::fputs(Text.c_str(), Out);
	std::fflush(Out);
}
