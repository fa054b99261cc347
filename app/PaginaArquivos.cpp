/*
 * Turns raw transfer counters and times into the texts of the transfer panel, and decides how a
 * fingerprint base update proceeds. The text functions build on each other:
 * TextoTamanhoTransferencia takes its percentage from PercentualTransferencia, and
 * TextoInicioTransferencia compares calendar dates through two local helpers.
 * PlanejarAtualizacaoBase asks the caller's predicate about each name in ArquivosBase and matches
 * the missing ones against a few fixed sets. Nothing here keeps state between calls except the
 * constant list of names.
 */
#include "app/PaginaArquivos.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "support/Format.h"

namespace zeda {
namespace {

std::tm horaLocal(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Days since an arbitrary origin of the local calendar date of tm.
long diaCivil(const std::tm& tm)
{
    // Copies just the date and sets it at noon, which timegm reads as UTC, so no daylight-saving
    // change can stretch or shorten a day. The difference of two results is therefore a whole
    // number of calendar days.
    std::tm meioDia{};
    meioDia.tm_year = tm.tm_year;
    meioDia.tm_mon = tm.tm_mon;
    meioDia.tm_mday = tm.tm_mday;
    meioDia.tm_hour = 12;
    meioDia.tm_isdst = -1;
    return static_cast<long>(std::floor(static_cast<double>(timegm(&meioDia)) / 86400.0));
}

}  // namespace

int PercentualTransferencia(std::uint64_t feitos, std::uint64_t total)
{
    if (total == 0) return 0;
    // Integer division truncates: 999 of 1000 bytes gives 99, so 100 appears once everything is
    // done.
    return static_cast<int>(feitos * 100 / total);
}

double VelocidadeTransferencia(std::uint64_t feitos, double segundos)
{
    if (segundos < 1.0) return 0.0;
    return static_cast<double>(feitos) / 1024.0 / segundos;
}

std::string TextoTamanhoTransferencia(std::uint64_t feitos, std::uint64_t total, double kbps)
{
    return Format("%d/%d bytes (%d kB/s; %d %%)",
                  {feitos, total, std::llround(kbps), PercentualTransferencia(feitos, total)});
}

std::string TextoInicioTransferencia(std::time_t inicio, std::time_t agora, const std::string& ontem)
{
    const std::tm i = horaLocal(inicio);
    const std::tm a = horaLocal(agora);
    const std::string hora = Format("%.2d:%.2d:%.2d", {i.tm_hour, i.tm_min, i.tm_sec});
    // Dates are compared, not elapsed seconds: 23:59 seen at 00:01 is already yesterday. A start
    // dated after `agora` gives a negative count and takes the dated form below.
    const long dias = diaCivil(a) - diaCivil(i);
    if (dias == 0) return hora;
    if (dias == 1) return ontem + hora;
    return Format("%.4d-%.2d-%.2d ", {i.tm_year + 1900, i.tm_mon + 1, i.tm_mday}) + hora;
}

std::string TextoDuracao(std::int64_t segundos)
{
    std::string texto;
    if (segundos / 3600 > 0) texto = Format("%dh ", {segundos / 3600});
    // Once hours are written the minutes follow even when 0: 3605 gives "1h 0m 5s".
    if (!texto.empty() || (segundos % 3600) / 60 > 0) texto += Format("%dm ", {(segundos % 3600) / 60});
    return texto + Format("%ds", {segundos % 60});
}

std::string TextoDuracaoOperacao(double segundos)
{
    // Rounding happens once, before the split, so 1.999 becomes 200 hundredths and "2.00 s".
    const long long centesimos = std::llround(segundos * 100.0);
    return Format("%d.%.2d s", {centesimos / 100, centesimos % 100});
}

bool NomeLocalSeguro(const std::string& nome)
{
    if (nome.empty() || nome == "." || nome == "..") return false;
    return std::none_of(nome.begin(), nome.end(), [](char ch) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the
        // control-character test, refusing accented names.
        const auto b = static_cast<unsigned char>(ch);
        return ch == '/' || ch == '\\' || b < 0x20 || b == 0x7F;
    });
}

const std::vector<std::string>& ArquivosBase()
{
    static const std::vector<std::string> nomes = {"LP", "LH", "LJ", "NT", "LI", "LE"};
    return nomes;
}

std::string NomeBaseNoEquipamento(const std::string& nome)
{
    // The empty name must return here, because substr(1) would throw on it.
    if (nome.empty() || nome == "LI" || nome == "LE") return nome;
    return "N" + nome.substr(1);
}

PlanoAtualizacaoBase PlanejarAtualizacaoBase(const std::function<bool(const std::string&)>& existe)
{
    PlanoAtualizacaoBase plano;
    std::set<std::string> faltam;
    for (const std::string& nome : ArquivosBase()) {
        if (existe(nome)) {
            plano.enviar.push_back(nome);
        } else {
            faltam.insert(nome);
        }
    }
    using Tipo = PlanoAtualizacaoBase::Tipo;
    if (faltam.empty()) {
        plano.tipo = Tipo::Completa;
    } else if (faltam == std::set<std::string>{"NT"}) {
        plano.tipo = Tipo::Incremental;
        plano.pergunta = PlanoAtualizacaoBase::Pergunta::Incremental;
    } else if (faltam == std::set<std::string>{"LI", "LE"}) {
        plano.tipo = Tipo::Completa;
        plano.pergunta = PlanoAtualizacaoBase::Pergunta::SubstituirTudo;
    } else if (faltam == std::set<std::string>{"NT", "LI", "LE"}) {
        plano.tipo = Tipo::Completa;
        plano.pergunta = PlanoAtualizacaoBase::Pergunta::SemBiometria;
    } else {
        // Any other gap, such as LP or LI alone, sends nothing. The list is walked again because
        // the set is sorted alphabetically, not in upload order.
        plano.tipo = Tipo::Nenhuma;
        plano.enviar.clear();
        for (const std::string& nome : ArquivosBase()) {
            if (faltam.count(nome) != 0) plano.faltando.push_back(nome);
        }
    }
    return plano;
}

}  // namespace zeda
