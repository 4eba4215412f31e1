#include "ProgressView.h"

#include <algorithm>

namespace
{
constexpr int32 BarWidth = 28;

std::string Bar(int32 Handled, int32 Queued)
{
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

void FProgressView::ShowProgramFiles(int32 Handled, int32 Queued)
{
	ShowBar("program", "Program files", Handled, Queued);
}

void FProgressView::ShowNecessaryAssets(int32 Handled, int32 Queued)
{
	ShowBar("necessary", "Necessary assets", Handled, Queued);
}

void FProgressView::ShowCompanyAssets(int32 Company, int32 Companies, int32 Handled, int32 Queued)
{
	ShowBar("company " + std::to_string(Company),
		"Company " + std::to_string(Company) + " of " + std::to_string(Companies), Handled, Queued);
}

void FProgressView::ShowBar(const std::string& Key, const std::string& Label, int32 Handled, int32 Queued)
{
	if (Key != OpenBarKey)
	{
		EndBar();
		OpenBarKey = Key;
		LastTenth = -1;
	}
	const std::string Text = Line(Label, Handled, Queued);
	if (bTerminal)
	{
		std::fprintf(Out, "\r%s\x1b[K", Text.c_str());
	}
	else
	{
		const int32 Tenth = Queued > 0 ? static_cast<int32>(std::clamp<int64>(int64(Handled) * 10 / Queued, 0, 10)) : 10;
		if (Tenth == LastTenth && Handled != Queued)
		{
			return;
		}
		LastTenth = Tenth;
		std::fprintf(Out, "%s\n", Text.c_str());
	}
	std::fflush(Out);
}

void FProgressView::EndBar()
{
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
	Text += PhaseLine("Company assets", Tally.CompanyTotal(),
		" (" + std::to_string(std::max(CompaniesDone, 0)) + " of " + std::to_string(std::max(Companies, 0)) + " companies)");
	char Flags[160];
	std::snprintf(Flags, sizeof(Flags), "  %-22s %s\n  %-22s %s\n", "Down_timer_out", YesNo(Tally.SawTimeOut()),
		"Down_space_no_enough", YesNo(Tally.SawSpaceNotEnough()));
	Text += Flags;
	std::fputs(Text.c_str(), Out);
	std::fflush(Out);
}
