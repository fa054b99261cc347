// Notifications on the connector: the sequence check and acknowledgement on
// the listener thread, the background worker that drains and converts them,
// and the synchronisation worker.

#include <thread>

#include "protocol/TCapturadorVTR1.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "support/TThreadGenerica.h"

namespace zeda {

namespace {

constexpr std::uint16_t TIPO_CARTAO_ANTIGO = 6;
constexpr std::uint16_t TIPO_SINCRONIZAR = 8;
constexpr std::uint16_t TIPO_TRANSFERENCIA = 10;
constexpr std::uint16_t TIPO_CARTAO_NOVO = 12;
constexpr std::uint16_t MAIOR_TIPO_CONFIRMADO = 12;
// A device sends an old-form card read right after the new form; the copy
// within this time is dropped.
constexpr std::int64_t JANELA_CARTAO_DUPLICADO = 100;
constexpr std::uint64_t MAIOR_AVANCO = 255;

}  // namespace

void TConectorVTR1::ReceberNotificacao(RespostaPtr r)
{
    const std::uint16_t tipo = r->Codigo;
    const std::uint64_t s = r->Sequencia;
    bool aceita = true;
    {
        std::lock_guard<std::mutex> g(m_notificacaoLock);
        const std::int64_t agora = m_relogio->AgoraMs();
        if (tipo == TIPO_CARTAO_NOVO) m_ultimoTipo12 = agora;
        if (tipo == TIPO_CARTAO_ANTIGO && m_ultimoTipo12 && agora - *m_ultimoTipo12 < JANELA_CARTAO_DUPLICADO) return;

        const std::uint64_t ultima = m_ultimaNotificacao;
        if (ultima != 0 && tipo != TIPO_SINCRONIZAR) {
            const std::uint64_t avanco = s - ultima;
            if (s == ultima) {
                aceita = false;
            } else if (avanco >= 1 && avanco <= MAIOR_AVANCO) {
                aceita = true;
            } else {
                // A late notification that fills the gap left by the last one.
                aceita = m_lacuna && s == ultima - 1;
            }
        }
        if (!aceita && Opcao(OPCAO_ENTREGAR_REPETIDAS)) {
            r->IP = "(RE)" + r->IP;
            aceita = true;
        }
        if (aceita) {
            m_lacuna = ultima + 1 < s;
            m_ultimaNotificacao = s;
        }
    }

    const bool confirma = !Opcao(OPCAO_SEM_CONFIRMACAO) && tipo <= MAIOR_TIPO_CONFIRMADO;
    if (!aceita) {
        // The device resends until acknowledged, also a repeat.
        if (confirma) ConfirmarNotificacao(*r);
        return;
    }
    if (confirma) {
        ConfirmarNotificacao(*r);
        if (tipo == TIPO_SINCRONIZAR) iniciarSincronizador();
    }

    ReceptorRespostas vxs;
    {
        std::lock_guard<std::mutex> g(m_eventosLock);
        vxs = m_receptorVXS;
    }
    if (tipo == TIPO_TRANSFERENCIA && vxs) {
        vxs(std::move(r));
    } else {
        m_filaNotificacoes.Adicionar(std::move(r));
    }
}

void TConectorVTR1::ConfirmarNotificacao(const TRespostaVTR1& r)
{
    TComandoVTR1 cmd(r.Codigo, 6);
    cmd.Referencia = r.Pacote;
    cmd.Sequencia = r.Sequencia;
    if (r.Codigo == TIPO_SINCRONIZAR) cmd.AdicionarWord(1);
    try {
        std::unique_lock<std::recursive_mutex> travaPacote(m_lockPacote, std::defer_lock);
        cmd.Pacote = ProximoPacote(travaPacote);
        despachar(IP(), cmd);
    } catch (const EComunicadorVTR1&) {
        // A stopped connector or a failed send loses the acknowledgement; the
        // device sends the notification again.
    }
}

void TConectorVTR1::iniciarSincronizador()
{
    std::lock_guard<std::mutex> g(m_trabalhadoresLock);
    if (m_parando || !m_iniciado) return;
    if (m_sincronizador) {
        if (!m_sincronizador->finished()) return;
        m_sincronizador.reset();
    }
    m_sincronizador = std::make_unique<TThreadGenerica>(0, [this](TThreadGenerica&) {
        try {
            Sincronizar(6, TIPO_SINCRONIZAR);
        } catch (const std::exception&) {
            // The next sequenced command synchronises again.
        }
    });
}

NotificacaoPtr TConectorVTR1::Converter(TRespostaVTR1& r)
{
    return ConverterNotificacao(
        r, [this] { return Versao(); }, [this] { return static_cast<int>(ModeloEquipamento()); });
}

void TConectorVTR1::EsvaziarNotificacoes()
{
    while (RespostaPtr r = m_filaNotificacoes.Retirar()) {
        NotificacaoPtr n;
        try {
            n = Converter(*r);
        } catch (const DatagramaDescartado&) {
            continue;
        }
        if (!n) continue;
        EventoNotificacao evento;
        {
            std::lock_guard<std::mutex> g(m_eventosLock);
            evento = m_onNotificacao;
        }
        if (evento) evento(*this, std::move(n));
    }
}

void TConectorVTR1::NotificarImagemPerdida(int faltando, std::uint16_t valorC)
{
    EventoNotificacao evento;
    {
        std::lock_guard<std::mutex> g(m_eventosLock);
        evento = m_onNotificacao;
    }
    if (evento) evento(*this, NotificacaoImagemPerdida(faltando, valorC));
}

void TConectorVTR1::servico()
{
    if (m_esvaziarFila) {
        try {
            EsvaziarNotificacoes();
        } catch (const std::exception&) {
            // A conversion that failed costs that notification only.
        }
    }
    recuperarImagem();
}

void TConectorVTR1::recuperarImagem()
{
    TCapturadorVTR1* captura = m_captura.get();
    if (captura == nullptr) return;
    const std::optional<TQuadroParado> parado = captura->VerificarQuadroParado(TCapturadorVTR1::SEGUNDOS_PARADO);
    if (!parado) return;
    if (Opcao(OPCAO_IMAGEM_PERDIDA)) {
        NotificarImagemPerdida(parado->Faltando, parado->ValorC);
        // Any answer shows the device is still there; the serial itself is
        // not needed.
        try {
            Executar(std::make_unique<TComandoVTR1>(2, 1));
        } catch (const std::exception&) {
        }
    }
    if (parado->Faltando < TCapturadorVTR1::MAX_FALTANDO_ENTREGA) captura->EntregarIncompleto(parado->Faltando);
}

}  // namespace zeda
