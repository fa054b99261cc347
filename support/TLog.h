#pragma once

// Thread-safe text logs: each message becomes one line (optional time stamp,
// line breaks as "<br>"), runs of identical messages are folded into one
// summary line, and TLogArquivo appends the lines to a file whose name
// rotates by day, week or month.
//
// Registrar, the setters and getters may be called from any thread.
// setRelogio must be called before the log is shared between threads.

#include "support/DataHora.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zeda {

class TThreadGenerica;

// Values of Rotacao.
constexpr int RotacaoNenhuma = 0;
constexpr int RotacaoDiaria = 1;
constexpr int RotacaoSemanal = 2;
constexpr int RotacaoMensal = 3;

// When set, no log folds repeated messages. Set once the hardware tests
// window exists; nothing clears it.
extern std::atomic<bool> RegistrarTodas;

// The file name for `data`: daily "-yymmdd", weekly "-yymmdd-mmdd" (the
// Monday and Sunday of the ISO 8601 week holding `data`), monthly "-yymm",
// inserted before the extension of `base` (appended when it has none); any
// other rotation gives `base` unchanged.
std::string NomeArquivoRotacao(const std::string& base, int rotacao, std::chrono::year_month_day data);

class TLog {
public:
    using Relogio = std::function<DataHora()>;

    TLog();
    virtual ~TLog();

    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // Outputs one finished line.
    virtual void Escrever(const std::string& linha) = 0;
    // Formats, folds and outputs a message on the given channel.
    virtual void Registrar(std::string_view mensagem, int canal = 0);

    bool Ativo() const { return m_ativo.load(); }
    void setAtivo(bool ativo) { m_ativo.store(ativo); }
    bool ComDataHora() const;
    void setComDataHora(bool comDataHora);
    std::string FormatoDataHora() const;
    void setFormatoDataHora(std::string formato);
    int Rotacao() const { return m_rotacao.load(); }
    void setRotacao(int rotacao) { m_rotacao.store(rotacao); }

    // A channel below 0 or beyond the table counts as enabled.
    bool channelEnabled(int canal) const;
    // A negative channel is ignored; one beyond the table grows it, the new
    // channels enabled.
    void setChannelEnabled(int canal, bool ativo);

    // The source of "now" for time stamps and file names; local time unless
    // replaced (tests use a fixed clock).
    void setRelogio(Relogio relogio);
    DataHora agora() const;

private:
    bool foldRepeat(const std::string& chave);
    std::string stamped(const std::string& texto) const;

    std::atomic<bool> m_ativo{false};
    std::atomic<int> m_rotacao{RotacaoSemanal};
    Relogio m_relogio;

    // Guards the fields below and keeps callers from interleaving inside the
    // folding and formatting of a message.
    mutable std::mutex m_mutex;
    bool m_comDataHora = false;
    std::string m_formatoDataHora = "yyyy-mm-dd hh:mm:ss";
    std::vector<bool> m_canais{true};
    std::string m_ultimaMensagem;
    int m_repeticoes = 0;
};

// A log whose lines a writer thread appends to a file. Callers only queue
// lines; the destructor waits until every queued line has been written.
// Errors while opening or writing lose the line and nothing else.
class TLogArquivo final : public TLog {
public:
    TLogArquivo();
    ~TLogArquivo() override;

    void Escrever(const std::string& linha) override;

    std::string NomeArquivo() const;
    void setNomeArquivo(std::string nome);

private:
    struct Pendente {
        std::string arquivo;  // the rotated name, fixed when the line was queued
        std::string linha;
    };
    struct OpenFile;

    void writerLoop(TThreadGenerica& thread);

    mutable std::mutex m_queueMutex;
    std::string m_nomeArquivo;
    std::deque<Pendente> m_queue;
    bool m_wakeUp = false;
    std::condition_variable m_wake;
    std::unique_ptr<OpenFile> m_file;  // touched by the writer thread only
    std::unique_ptr<TThreadGenerica> m_writer;
};

}  // namespace zeda
