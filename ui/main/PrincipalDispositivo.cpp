// The main window's actions that drive one device through the driver
// routines: invoking its boot loader, ending it, the full reset and restoring
// its saved configurations. Each routine runs on a worker thread while the
// window keeps painting; the effects keep the routines' order.

#include "ui/main/TFormZEDAPrincipal.h"

#include "app/ArquivoConfigEquipamento.h"
#include "app/ColunasEquipamento.h"
#include "app/DriverEquipamento.h"
#include "app/FormasTexto.h"
#include "app/RegistroDriver.h"
#include "protocol/TConectorBootLoader.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/main/EsperaLocal.h"
#include "ui/main/TListaEquipamentos.h"

#include <QLabel>
#include <QProgressBar>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zeda {
namespace {

// What an action needs of the selected row, copied at its start: a Reload
// during the action may replace the row.
struct Selecionado {
    std::string Serie;
    QString Modelo;
    EnderecoPorta Endereco;
};

std::optional<Selecionado> lerSelecionado(const TListaEquipamentos& lista)
{
    const QTreeWidgetItem* linha = lista.primeiroSelecionado();
    if (!linha) return std::nullopt;
    return Selecionado{TListaEquipamentos::serie(linha).toStdString(), linha->text(COL_TIPO),
                       LerEnderecoPorta(linha->text(COL_IP).toStdString())};
}

// Server-entry writes a full reset makes to put the saved server back.
constexpr int kTentativasServidor = 10;

}  // namespace

void TFormZEDAPrincipal::invocarBootLoader()
{
    const std::optional<Selecionado> s = lerSelecionado(*m_lista);
    if (!s) return;
    LogDriver();
    const bool familiaTFTP = s->Modelo == QLatin1String("VT-R3") || s->Modelo == QLatin1String("VT-Gate");
    ExecutarAguardando([&] { InvocarBootLoader(s->Endereco.IP, s->Endereco.Porta, familiaTFTP); });
    EsperarSemBloquear(m_opcoes.PausaBootLoaderMs);
    recarregar();
}

void TFormZEDAPrincipal::resetBootLoader(bool recarregarDepois)
{
    const std::optional<Selecionado> s = lerSelecionado(*m_lista);
    if (!s) return;
    LogDriver();
    m_emBootLoader = true;
    {
        const auto conexao = std::make_unique<TConectorVTR1>(s->Endereco.IP, s->Endereco.Porta);
        ExecutarAguardando([&] {
            conexao->Iniciar();
            try {
                conexao->BootLoader().EncerrarBootLoader();
            } catch (const std::exception&) {
                // The device may already have left its boot loader; the Reload
                // shows where it is.
            }
        });
        EsperarSemBloquear(m_opcoes.PausaReinicioMs);
    }
    if (!recarregarDepois) return;
    EsperarSemBloquear(m_opcoes.PausaRecarregarMs);
    recarregar();
}

void TFormZEDAPrincipal::resetCompleto()
{
    const std::optional<Selecionado> s = lerSelecionado(*m_lista);
    if (!s) {
        showMessage(this, tr("Selecione um item"));
        return;
    }
    const std::string& ip = s->Endereco.IP;
    const std::uint16_t porta = s->Endereco.Porta;
    {
        const auto conexao = std::make_unique<TConectorVTR1>(ip, porta);
        mostrarProgresso(tr("Resetando..."), 0);
        repaint();
        // The panel goes and the connection stops however the reset ends.
        struct Fim {
            TFormZEDAPrincipal& janela;
            TConectorVTR1& conexao;
            ~Fim()
            {
                janela.esconderProgresso();
                conexao.Finalizar();
            }
        } fim{*this, *conexao};

        ConfigIP rede;
        ExecutarAguardando([&] {
            conexao->Iniciar();
            rede = conexao->LerConfigIP();
            conexao->Finalizar();
            AlterarIpServidor(s->Serie, ip, porta, nullptr, false);
            InvocarBootLoader(ip, porta, false);
            ResetarEquipamento(ip, porta, nullptr);
        });
        EsperarSemBloquear(m_opcoes.PausaReinicioMs);
        ExecutarAguardando([&] {
            ChaveReserva reserva;
            conexao->Iniciar();
            TInfoIP servidor;
            servidor.IP = rede.IPServidor;
            servidor.MAC = rede.MACServidor;
            for (int tentativa = 0; tentativa < kTentativasServidor; ++tentativa) {
                try {
                    conexao->AlterarConfiguracaoServidor(s->Serie, servidor, 0);
                    break;
                } catch (const EComunicadorVTR1&) {
                    // A device protected by the user's password answers the
                    // next attempt under its key.
                    reserva.Aplicar(*conexao);
                }
            }
        });
    }
    recarregar();
}

void TFormZEDAPrincipal::restaurarConfiguracoes()
{
    const std::optional<Selecionado> s = lerSelecionado(*m_lista);
    if (!s) return;
    LogDriver();
    // Without its saved file the restore would write an empty server entry to
    // the device and call that a success, so it stops here.
    std::error_code erro;
    const bool temArquivo = std::filesystem::is_regular_file(CaminhoArquivoConfigEquipamento(s->Serie), erro);
    const bool somenteIP = s->Modelo == QLatin1String("ORIM40") || s->Modelo == QLatin1String("PAXEL");
    bool restaurado = false;
    if (temArquivo) {
        ExecutarAguardando(
            [&] { restaurado = RestaurarConfiguracoes(3, s->Endereco.IP, s->Endereco.Porta, somenteIP, s->Serie); });
    }
    if (!restaurado) showMessage(this, tr("Não foi possível restaurar as configurações."));
}

void TFormZEDAPrincipal::mostrarProgresso(const QString& texto, int maximo)
{
    m_lblProgresso->setText(texto);
    m_lblContador->clear();
    m_pbProgresso->setRange(0, maximo);
    m_pbProgresso->setValue(0);
    m_pnlProgresso->show();
}

void TFormZEDAPrincipal::esconderProgresso()
{
    m_pnlProgresso->hide();
}

}  // namespace zeda
