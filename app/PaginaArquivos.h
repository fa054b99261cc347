#pragma once

// The arithmetic and texts of the tests window's file page, kept apart from
// the window: the transfer panel's figures (bytes, speed, percentage, elapsed
// time), the fingerprint base update's plan (which base files go, under which
// device names, after which question) and the LC generation's counters.
//
// Pure functions; any thread.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace zeda {

// done * 100 / total for any file size; 0 when total is 0.
int PercentualTransferencia(std::uint64_t feitos, std::uint64_t total);

// kB/s since the progress start; 0 during the first second.
double VelocidadeTransferencia(std::uint64_t feitos, double segundos);

// "%d/%d bytes (%d kB/s; %d %%)" of the transfer panel.
std::string TextoTamanhoTransferencia(std::uint64_t feitos, std::uint64_t total, double kbps);

// When a transfer started, seen from `agora` (both local time): "hh:nn:ss"
// today, `ontem` + "hh:nn:ss" yesterday, "yyyy-mm-dd hh:nn:ss" before.
std::string TextoInicioTransferencia(std::time_t inicio, std::time_t agora, const std::string& ontem = "ontem ");

// s seconds as "1h 2m 3s", the hours and minutes only from the first one that
// is not 0 ("2m 0s", "5s").
std::string TextoDuracao(std::int64_t segundos);

// The duration of the last operation, "0.00 s".
std::string TextoDuracaoOperacao(double segundos);

// Whether a name the device listed can be used as a local file name: not
// empty, not "." or "..", no path separator and no control character. A
// device's name never leads a download outside the chosen folder.
bool NomeLocalSeguro(const std::string& nome);

// ---------------------------------------------------------- base update

// The base files a fingerprint base is rebuilt from, in the order they go.
const std::vector<std::string>& ArquivosBase();

// The device's name of a base file: its first letter becomes "N" (LP -> NP,
// NT stays NT), except LI and LE, which keep theirs.
std::string NomeBaseNoEquipamento(const std::string& nome);

struct PlanoAtualizacaoBase {
    enum class Tipo { Nenhuma, Completa, Incremental };
    // The question asked first; "No" ends the update.
    enum class Pergunta {
        Nenhuma,
        Incremental,     // NT missing: templates will be added and removed
        SubstituirTudo,  // LI and LE missing: the whole base is replaced
        SemBiometria,    // NT, LI and LE missing: update without fingerprints
    };
    Tipo tipo = Tipo::Nenhuma;
    Pergunta pergunta = Pergunta::Nenhuma;
    // With Tipo::Nenhuma: the missing base files, in list order.
    std::vector<std::string> faltando;
    // The base files present, in the order they are uploaded.
    std::vector<std::string> enviar;
};

// Decides the update by which base files `existe` finds in the local folder.
PlanoAtualizacaoBase PlanejarAtualizacaoBase(const std::function<bool(const std::string&)>& existe);

}  // namespace zeda
