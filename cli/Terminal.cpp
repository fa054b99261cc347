/*
 * Handles the terminal side of long commands: yes/no questions on standard input and progress on
 * stderr. A ProgressLine goes through Start, Update, Complete and Finish, with Say for whole lines
 * in between; each takes the same lock before touching the drawing state. That state remembers
 * what was drawn last, so frequent reports cause few writes.
 */
#include "cli/Terminal.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "cli/Session.h"

namespace zeda::cli {
namespace {

constexpr int BAR_WIDTH = 30;

std::atomic<bool> g_progressLines{false};

bool stderrIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

std::string lower(std::string s)
{
    // tolower needs a value in the unsigned char range; a negative char from UTF-8 input would be
    // undefined behaviour.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// One line from standard input with read(2), so that the Ctrl-C handler
// (installed without SA_RESTART) interrupts the wait.
bool readLine(std::string& line)
{
    line.clear();
    for (;;) {
        char c = 0;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        // An interrupted wait drops whatever was typed. End of input or another error still
        // accepts a last line without a newline, unless it is empty.
        if (n < 0 && errno == EINTR) return false;
        if (n <= 0) return !line.empty();
        if (c == '\n') return true;
        line += c;
    }
}

}  // namespace

bool StdinIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

bool StdoutIsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

bool AskYesNo(const std::string& question)
{
    std::cout << question << " [s/N] " << std::flush;
    std::string answer;
    // The stop flag is checked as well, because the signal may arrive outside the read and leave a
    // complete answer behind.
    if (!readLine(answer) || StopRequested()) {
        std::cout << "\n";
        return false;
    }
    answer = lower(answer);
    return answer == "s" || answer == "sim" || answer == "y" || answer == "yes";
}

// Call this before creating a ProgressLine, which fixes its choice in the constructor.
void SetProgressLinesWanted(bool wanted)
{
    g_progressLines.store(wanted);
}

bool ProgressShown()
{
    return stderrIsTerminal() || g_progressLines.load();
}

int Percent(std::uint64_t done, std::uint64_t total)
{
    if (total == 0) return 0;
    // Capping done at the total keeps the result at 100 or less, and division rounds down: 199 of
    // 200 gives 99.
    return static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total);
}

ProgressLine::ProgressLine(std::ostream& lines) : m_out(lines), m_terminal(stderrIsTerminal()), m_shown(ProgressShown())
{
}

ProgressLine::ProgressLine(std::ostream& lines, bool) : ProgressLine(lines)
{
}

void ProgressLine::Start(const std::string& caption)
{
    std::lock_guard<std::mutex> g(m_lock);
    endLineLocked();
    m_caption = caption;
    m_done = 0;
    m_total = 0;
    // No percentage or tenth equals -1, so the first report is drawn even at 0%.
    m_lastShown = -1;
}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (total > 0) m_total = total;
    m_done = done;
    drawLocked();
}

void ProgressLine::Complete()
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_total == 0) return;
    m_done = m_total;
    drawLocked();
}

void ProgressLine::Finish()
{
    std::lock_guard<std::mutex> g(m_lock);
    endLineLocked();
}

// The last shown percentage is kept, so the bar returns only when the percentage changes.
void ProgressLine::Say(const std::string& line)
{
    std::lock_guard<std::mutex> g(m_lock);
    endLineLocked();
    m_out << line << "\n" << std::flush;
}

// Callers hold m_lock already; locking it again here would block, since std::mutex is not
// recursive.
void ProgressLine::drawLocked()
{
    if (!m_shown) return;
    std::ostream& bar = std::cerr;
    const int percent = Percent(m_done, m_total);
    if (m_terminal) {
        // Redrawing is cheap, but a block path reports thousands of times a
        // second: only a new percentage is drawn.
        if (percent == m_lastShown) return;
        m_lastShown = percent;
        // At 37% this gives 37 * 30 / 100 = 11 marks and leaves 19 dots.
        const int filled = percent * BAR_WIDTH / 100;
        bar << "\r" << m_caption << " [" << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(BAR_WIDTH - filled), '.') << "] " << percent << "% (" << m_done
            << "/" << m_total << ")" << std::flush;
        m_lineOpen = true;
        return;
    }
    // Here m_lastShown holds tenths: 30% to 39% all give 3 and print one line. The two units never
    // mix, because m_terminal is fixed for the object's life.
    const int tenth = percent / 10;
    if (tenth == m_lastShown) return;
    m_lastShown = tenth;
    bar << m_caption << ": " << m_done << "/" << m_total << " (" << percent << "%)\n" << std::flush;
}

void ProgressLine::endLineLocked()
{
    if (!m_lineOpen) return;
    std::cerr << "\n" << std::flush;
    m_lineOpen = false;
}

}  // namespace zeda::cli
