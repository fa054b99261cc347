/*
 * Load-tests devices by letting worker threads fire randomly chosen commands at each address until
 * told to stop. Iniciar turns the addresses into Alvo entries, each with one connector shared by
 * its workers, and starts the threads; trabalhar repeats PassoStress and counts outcomes in
 * atomics, per device and overall. The last worker to leave a device's loop switches its outputs
 * off through DesligarTudo. Parar must join the workers before it releases the connectors, because
 * they hold raw pointers to both. The Alvo entries outlive the stop, so the counts stay readable
 * until the next start.
 */
#include "app/TesteStress.h"

#include <algorithm>
#include <thread>

#include "app/FormasTexto.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "support/TLog.h"
#include "support/TThreadGenerica.h"

namespace zeda {

namespace {

// The buzzer: a short beep instead of a second of noise.
constexpr int SAIDA_BUZZER = 3;

// Both ends are included, so a caller choosing among n items passes n - 1 as the upper end.
int sortear(std::mt19937& gerador, int de, int ate)
{
    return std::uniform_int_distribution<int>(de, ate)(gerador);
}

std::int64_t agoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int FaixaSaidasStress(int modelo)
{
    // The top bit is dropped before comparing: 0x84 becomes 4 and gives 12 outputs.
    switch (modelo & 0x7F) {
    case 4:
    case 5:
    case 7:
        return 12;
    case 8:
        return 15;
    default:
        return 6;
    }
}

MensagemStress MensagemDoPasso(std::uint32_t k)
{
    return {1, static_cast<std::uint8_t>(k % 7 + 1), Format("Stress%.4d", {static_cast<long long>(k)})};
}

void PassoStress(TConectorVTR1& conector, bool stress, std::atomic<std::uint32_t>& contadorMensagens,
                 std::mt19937& gerador)
{
    // The draw includes this upper end. Under stress a 7 can come up, which matches no case: the
    // step sends no command and trabalhar counts it as OK.
    const int escolhas = stress ? 7 : 6;
    const int faixa = FaixaSaidasStress(conector.ModeloEquipamento());
    // Cleared before the command because trabalhar reads Falhas() afterwards to decide whether the
    // step counts as retransmitted.
    conector.ZerarFalhas();
    const int r = sortear(gerador, 0, escolhas);
    if (TComunicadorVTR1::Existe()) TComunicadorVTR1::Obter().LogImagem().Registrar("send");
    switch (r) {
    case 0:
        conector.LerRelogio();
        break;
    case 1: {
        const int d = sortear(gerador, 0, faixa - 1);
        // The draw starts at 0 while the command takes d + 1, so the buzzer test matches d = 3,
        // which goes out as output 4.
        conector.Acionar(static_cast<std::uint8_t>(d + 1), true, d == SAIDA_BUZZER ? 3 : 100, 0, 1);
        break;
    }
    case 2: {
        const int d = sortear(gerador, 0, faixa - 1);
        conector.Acionar(static_cast<std::uint8_t>(d + 1), false, 0, 0, 0);
        break;
    }
    case 3:
        conector.LerSensores();
        break;
    case 4:
        conector.LerVersao();
        break;
    case 5: {
        const MensagemStress m = MensagemDoPasso(++contadorMensagens);
        conector.MostrarMensagem(m.coluna, m.linha, 300, m.texto);
        break;
    }
    case 6:
        conector.LimparMensagens();
        break;
    default:
        break;
    }
}

const std::vector<std::uint8_t>& SaidasDesligamento()
{
    // Output 4, the buzzer, comes right after 0. The list goes up to 16 whatever the model, which
    // works because DesligarTudo carries on after a refused output.
    static const std::vector<std::uint8_t> saidas = {0, 4, 2, 1, 5, 6, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return saidas;
}

namespace {

// Runs one command of the switch-off: true to go on. A device that answered
// with a refusal (an output it does not have) lets the sequence go on; one
// that did not answer ends it, since every further command would wait out its
// whole schedule too.
bool passoDesligamento(TConectorVTR1& conector, const std::function<void()>& comando)
{
    // Cleared first so that Recebido() in the handler reflects an answer to this command and not
    // to an earlier one.
    conector.LimparRecebido();
    try {
        comando();
        return true;
    } catch (const std::exception&) {
        return conector.Recebido() && !conector.Interrompido();
    }
}

}  // namespace

// True means the whole list was gone through, not that every output accepted the command, since
// refusals are passed over.
bool DesligarTudo(TConectorVTR1& conector)
{
    if (!passoDesligamento(conector, [&] { conector.LimparMensagens(); })) return false;
    for (std::uint8_t saida : SaidasDesligamento()) {
        if (!passoDesligamento(conector, [&] { conector.Acionar(saida, false, 0, 0, 0); })) return false;
    }
    return true;
}

// ---- The run ----

struct TTesteStress::Alvo {
    std::string endereco;
    // Points either to the caller's main connector or to the one held in proprio; Parar sets it
    // back to null.
    TConectorVTR1* conector = nullptr;
    std::unique_ptr<TConectorVTR1> proprio;  // a connector of its own, released at the stop
    std::atomic<std::uint32_t> ok{0};
    std::atomic<std::uint32_t> erros{0};
    std::atomic<std::uint32_t> retransmitidos{0};
    std::atomic<std::uint32_t> mensagens{0};
    std::atomic<int> vivos{0};    // its workers still in their loop
    std::atomic<int> threads{0};  // its workers not yet ended
    std::atomic<bool> desligado{false};
};

TTesteStress::TTesteStress(TConectorVTR1* principal, FabricaConector fabrica)
    : m_principal(principal), m_fabrica(std::move(fabrica))
{
    if (!m_fabrica) {
        // The default factory captures this and reads the main connector's timeout at each call,
        // so a change made between runs reaches the new connectors.
        m_fabrica = [this](const std::string& ip, std::uint16_t porta) {
            auto c = std::make_unique<TConectorVTR1>(ip, porta);
            if (m_principal != nullptr) c->DefinirTimeout(m_principal->Timeout());
            c->Iniciar();
            return c;
        };
    }
}

TTesteStress::~TTesteStress()
{
    Parar();
}

void TTesteStress::Iniciar(const std::vector<std::string>& enderecos, int porDispositivo)
{
    // Workers of an earlier run hold raw Alvo pointers, so they must be gone before m_alvos is
    // replaced.
    Parar();
    // Built aside and moved in once complete: an invalid address throws while the previous run's
    // entries and counts are still in place.
    std::vector<std::unique_ptr<Alvo>> alvos;
    for (const std::string& texto : enderecos) {
        const EnderecoPorta e = LerEnderecoPorta(texto);
        if (!e.Valido) throw EComunicadorVTR1("Endereço IP inválido: " + texto);
        // Duplicates are compared in this formatted form, not as typed, so one device does not get
        // two connectors.
        const std::string endereco = FormatarEnderecoPorta(e.IP, e.Porta);
        const bool repetido =
            std::any_of(alvos.begin(), alvos.end(), [&](const auto& a) { return a->endereco == endereco; });
        if (repetido) continue;
        auto alvo = std::make_unique<Alvo>();
        alvo->endereco = endereco;
        if (m_principal != nullptr && m_principal->IP() == e.IP && m_principal->Porta() == e.Porta) {
            alvo->conector = m_principal;
        } else {
            alvo->proprio = m_fabrica(e.IP, e.Porta);
            alvo->conector = alvo->proprio.get();
        }
        alvos.push_back(std::move(alvo));
    }

    m_alvos = std::move(alvos);
    m_total = 0;
    m_ok = 0;
    m_erros = 0;
    m_retransmitidos = 0;
    m_inicio = agoraMs();
    if (m_principal != nullptr) m_principal->ZerarFalhas();
    m_rodando = true;

    const auto semente = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    int tag = 0;
    for (auto& alvo : m_alvos) {
        // Both counters are set before the device's first thread starts. Otherwise a worker that
        // ended early could bring vivos to 0 and switch the device off while others were still to
        // come. A request for 0 workers gives 1.
        alvo->vivos = std::max(porDispositivo, 1);
        alvo->threads = alvo->vivos.load();
        for (int i = 0; i < std::max(porDispositivo, 1); ++i) {
            Alvo* a = alvo.get();
            // Adding the tag gives each worker a different seed, so they don't all send the same
            // sequence.
            const std::uint64_t s = semente + static_cast<std::uint64_t>(tag);
            m_trabalhadores.push_back(std::make_unique<TThreadGenerica>(
                tag++, [this, a, s](TThreadGenerica& thread) { trabalhar(*a, thread, s); }));
        }
    }
}

void TTesteStress::trabalhar(Alvo& alvo, TThreadGenerica& thread, std::uint64_t semente)
{
    std::mt19937 gerador(static_cast<std::mt19937::result_type>(semente));
    TConectorVTR1& conector = *alvo.conector;
    while (!thread.terminateRequested()) {
        bool ok = true;
        try {
            PassoStress(conector, true, alvo.mensagens, gerador);
        } catch (...) {
            ok = false;
        }
        // A command the stop cut short says nothing about the device.
        if (conector.Interrompido()) break;
        if (ok) {
            ++alvo.ok;
            ++m_ok;
        } else {
            ++alvo.erros;
            ++m_erros;
        }
        ++m_total;
        // Counted apart from the outcome: a step that succeeded after a retry raises both OK and
        // Retransmitidos, so only OK and Erros add up to the total.
        if (conector.Falhas() > 0) {
            ++alvo.retransmitidos;
            ++m_retransmitidos;
        }
    }
    // The device is switched off once, by the last of its workers to leave.
    if (--alvo.vivos == 0 && !conector.Interrompido()) alvo.desligado = DesligarTudo(conector);
    // Lowered only after the switch-off, so Parar still sees a worker that is held up inside
    // DesligarTudo.
    --alvo.threads;
}

void TTesteStress::Parar()
{
    if (m_trabalhadores.empty()) {
        m_rodando = false;
        return;
    }
    for (auto& t : m_trabalhadores)
        t->requestTerminate();
    // One deadline shared by all workers, during which they may finish their current command and
    // switch the devices off.
    const auto prazo = std::chrono::steady_clock::now() + PRAZO_PARADA;
    while (TrabalhadoresVivos() > 0 && std::chrono::steady_clock::now() < prazo)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Whoever is still there waits on a device that does not answer.
    for (auto& alvo : m_alvos) {
        // Interrupting makes the worker leave without starting the switch-off, or cuts it short,
        // so desligado stays false for that device.
        if (alvo->threads > 0) alvo->conector->DefinirInterrompido(true);
    }
    for (auto& t : m_trabalhadores)
        t->waitFor();
    m_trabalhadores.clear();
    for (auto& alvo : m_alvos) {
        // The main connector belongs to the caller and outlives the run, so it must not be left
        // interrupted. This waits until the joins are done, or a worker could resume sending.
        alvo->conector->DefinirInterrompido(false);
        alvo->conector = nullptr;
        alvo->proprio.reset();
    }
    m_rodando = false;
}

int TTesteStress::TrabalhadoresVivos() const
{
    return static_cast<int>(
        std::count_if(m_trabalhadores.begin(), m_trabalhadores.end(), [](const auto& t) { return !t->finished(); }));
}

std::chrono::system_clock::time_point TTesteStress::Inicio() const
{
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(m_inicio.load()));
}

ContagemStress TTesteStress::Totais() const
{
    // The counters are loaded one by one while workers may be running, so OK plus Erros can
    // briefly differ from Total.
    ContagemStress c;
    c.Total = m_total.load();
    c.OK = m_ok.load();
    c.Erros = m_erros.load();
    c.Retransmitidos = m_retransmitidos.load();
    return c;
}

std::vector<ContagemDispositivo> TTesteStress::PorDispositivo() const
{
    std::vector<ContagemDispositivo> lista;
    for (const auto& alvo : m_alvos) {
        ContagemDispositivo c;
        c.Endereco = alvo->endereco;
        c.OK = alvo->ok.load();
        c.Erros = alvo->erros.load();
        c.Retransmitidos = alvo->retransmitidos.load();
        c.Desligado = alvo->desligado.load();
        lista.push_back(std::move(c));
    }
    return lista;
}

}  // namespace zeda
