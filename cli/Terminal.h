#pragma once

// What the long-running commands of zeda-cli show while they work, and the
// yes/no questions put to the user on the terminal. Progress goes to stderr,
// apart from the results on stdout: a bar redrawn in place when stderr is a
// terminal, a plain line at every tenth of the way when --progress asks for
// it, nothing otherwise (a pipe or a log gets the results alone).
//
// Threads: a ProgressLine may be updated from any thread (the firmware
// transfer reports from the communicator's listener thread) and serialises
// its writes with Say; AskYesNo runs on the main thread.

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

namespace zeda::cli {

// Whether standard input and standard output are terminals.
bool StdinIsTerminal();
bool StdoutIsTerminal();

// --progress: plain progress lines on stderr when it is no terminal.
void SetProgressLinesWanted(bool wanted);
// Whether progress is shown at all (stderr a terminal, or --progress).
bool ProgressShown();

// Asks `question` on the terminal and reads the answer: "s", "sim", "y" or
// "yes" (any case) is yes, anything else no. A Ctrl-C while waiting, or the
// end of input, answers no.
bool AskYesNo(const std::string& question);

class ProgressLine {
public:
    // `lines` receives the whole lines said between the bars (step lines).
    explicit ProgressLine(std::ostream& lines);
    // The former form: whether stdout is a terminal no longer decides
    // anything, since the bar's place follows stderr and --progress.
    ProgressLine(std::ostream& lines, bool stdoutIsTerminal);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The caption in front of the bar ("  blocos", "  bytes").
    void Start(const std::string& caption);
    // `done` of `total`; a total of 0 keeps the last one.
    void Update(std::uint64_t done, std::uint64_t total);
    // Shows the bar full (the last report may come before the last piece).
    void Complete();
    // Ends the bar's line, if one is drawn.
    void Finish();
    // Writes a whole line, first ending a bar drawn in place.
    void Say(const std::string& line);

private:
    void drawLocked();
    void endLineLocked();

    std::mutex m_lock;
    std::ostream& m_out;
    const bool m_terminal;  // the bar is redrawn in place on stderr
    const bool m_shown;     // the bar is drawn at all
    std::string m_caption;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
    int m_lastShown = -1;  // percent (terminal) or tenth (plain) last written
    bool m_lineOpen = false;
};

// "37%" style percentage of done / total in integer arithmetic; 0 when the
// total is 0.
int Percent(std::uint64_t done, std::uint64_t total);

}  // namespace zeda::cli
