/*
 * Filters log messages by channel, folds repeats into a summary line, adds the time stamp and
 * passes the result to Escrever. Registrar drives that path and holds m_mutex from the repeat
 * check to the last write; foldRepeat and stamped rely on that and take no lock themselves.
 * NomeArquivoRotacao is separate and derives a dated file name for daily, weekly or monthly
 * rotation.
 */
#include "support/TLog.h"

#include "support/Format.h"

#include <limits>
#include <utility>

namespace zeda {

// While true, repeats are written out in full. foldRepeat is then not called, so the remembered
// message and its count stand still.
std::atomic<bool> RegistrarTodas{false};

namespace {

// Keeps the last two digits: 2024 gives 24 and 5 gives 05.
std::string twoDigits(int value)
{
    std::string text = std::to_string(value % 100);
    return text.size() < 2 ? "0" + text : text;
}

std::string yymmdd(std::chrono::year_month_day data)
{
    return twoDigits(static_cast<int>(data.year())) + twoDigits(static_cast<int>(static_cast<unsigned>(data.month()))) +
           twoDigits(static_cast<int>(static_cast<unsigned>(data.day())));
}

// The search resumes after the inserted text, so a replacement is never searched again. The text
// to find must not be empty, or the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

}  // namespace

std::string NomeArquivoRotacao(const std::string& base, int rotacao, std::chrono::year_month_day data)
{
    std::string suffix;
    switch (rotacao) {
    case RotacaoDiaria:
        suffix = "-" + yymmdd(data);
        break;
    case RotacaoSemanal: {
        // The ISO week runs Monday to Sunday; its Monday may fall in the
        // previous year, and its date then carries that year.
        const std::chrono::sys_days day{data};
        // ISO numbers the days 1 to 7 from Monday, so this is 0 to 6 days back. Wednesday 1
        // January 2025 goes back 2 days to 30 December 2024.
        const unsigned fromMonday = std::chrono::weekday{day}.iso_encoding() - 1;
        const std::chrono::year_month_day monday{day - std::chrono::days{fromMonday}};
        const std::chrono::year_month_day sunday{day - std::chrono::days{fromMonday} + std::chrono::days{6}};
        // The Sunday drops its year: the week of 1 January 2025 gives -241230-0105.
        suffix = "-" + yymmdd(monday) + "-" + yymmdd(sunday).substr(2);
        break;
    }
    case RotacaoMensal:
        suffix = "-" + yymmdd(data).substr(0, 4);
        break;
    default:
        return base;
    }
    const std::size_t slash = base.find_last_of('/');
    const std::size_t dot = base.find_last_of('.');
    // A dot before the last slash belongs to a directory, so logs.d/app gets the suffix at its
    // end, while logs/app.log becomes logs/app-240307.log for 7 March 2024.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return base + suffix;
    return base.substr(0, dot) + suffix + base.substr(dot);
}

TLog::TLog() : m_relogio([] { return DataHoraLocal(); })
{
}

TLog::~TLog() = default;

bool TLog::ComDataHora() const
{
    std::lock_guard lock(m_mutex);
    return m_comDataHora;
}

void TLog::setComDataHora(bool comDataHora)
{
    std::lock_guard lock(m_mutex);
    m_comDataHora = comDataHora;
}

std::string TLog::FormatoDataHora() const
{
    std::lock_guard lock(m_mutex);
    return m_formatoDataHora;
}

void TLog::setFormatoDataHora(std::string formato)
{
    std::lock_guard lock(m_mutex);
    m_formatoDataHora = std::move(formato);
}

bool TLog::channelEnabled(int canal) const
{
    std::lock_guard lock(m_mutex);
    // A channel that was never set counts as enabled, and so does a negative number, which
    // setChannelEnabled ignores.
    if (canal < 0 || static_cast<std::size_t>(canal) >= m_canais.size()) return true;
    return m_canais[static_cast<std::size_t>(canal)];
}

void TLog::setChannelEnabled(int canal, bool ativo)
{
    if (canal < 0) return;
    std::lock_guard lock(m_mutex);
    const auto index = static_cast<std::size_t>(canal);
    // Channels skipped by the growth start enabled: switching off channel 3 first leaves 0 to 2
    // on.
    if (index >= m_canais.size()) m_canais.resize(index + 1, true);
    m_canais[index] = ativo;
}

void TLog::setRelogio(Relogio relogio)
{
    // An empty function restores the local clock, because agora calls m_relogio without testing
    // it.
    m_relogio = relogio ? std::move(relogio) : Relogio([] { return DataHoraLocal(); });
}

DataHora TLog::agora() const
{
    return m_relogio();
}

std::string TLog::stamped(const std::string& texto) const
{
    if (!m_comDataHora) return texto;
    return FormatarPadraoDataHora(m_formatoDataHora, agora()) + " " + texto;
}

// Returns true when the message repeats the last one and must not be written. Keys are compared
// without their time stamp, which would make equal messages differ. The summary appears only when
// a different message arrives.
bool TLog::foldRepeat(const std::string& chave)
{
    if (chave == m_ultimaMensagem) {
        if (m_repeticoes < std::numeric_limits<int>::max()) ++m_repeticoes;
        return true;
    }
    // The count includes the first, written occurrence: one line and two repeats give 3. Widening
    // before adding 1 avoids overflow at the counter's cap.
    if (m_repeticoes > 0)
        Escrever(stamped(Format("...(ÚLTIMA MENSAGEM REPETIDA %d VEZES)", {static_cast<long long>(m_repeticoes) + 1})));
    m_ultimaMensagem = chave;
    m_repeticoes = 0;
    return false;
}

void TLog::Registrar(std::string_view mensagem, int canal)
{
    // Tested before the lock below, as channelEnabled takes m_mutex itself.
    if (!Ativo() || !channelEnabled(canal)) return;
    // CR LF pairs go first; otherwise each would leave a stray CR before its <br>. The message
    // thus stays on one line.
    const std::string chave = replaceAll(replaceAll(std::string(mensagem), "\r\n", "<br>"), "\n", "<br>");
    // Held across Escrever so that a summary line and the message after it
    // stay together when several threads log at once.
    std::lock_guard lock(m_mutex);
    if (!RegistrarTodas.load() && foldRepeat(chave)) return;
    Escrever(stamped(chave));
}

}  // namespace zeda
