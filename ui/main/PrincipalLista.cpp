// The main window's device list: Reload with the one-shot discovery and the
// direct query of hand-added devices, the port-in-use view, the details and
// the configuration and status view, sorting, copying, selecting, column
// toggles and deleting a hand-added device.

#include "ui/main/TFormZEDAPrincipal.h"

#include "app/ColunasEquipamento.h"
#include "protocol/Erros.h"
#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "support/Format.h"
#include "ui/common/Mensagens.h"
#include "ui/main/TBarraStatus.h"
#include "ui/main/TFormConfirmacao.h"
#include "ui/main/IconesZEDA.h"
#include "ui/main/TListaEquipamentos.h"
#include "ui/main/TPainelDetalhes.h"
#include "ui/main/TVisaoConfigStatus.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace zeda {
namespace {

// Frees the communicator's hold of a discovery however it ends.
struct LiberarAoFim {
    // Being a destructor, this runs when Descobrir returns and also when it throws, before
    // recarregar gets to handle the exception.
    ~LiberarAoFim() { TComunicadorVTR1::Liberar(); }
};

}  // namespace

// ---------------------------------------------------------------- Reload

void TFormZEDAPrincipal::recarregar()
{
    // While monitoring is on, the listener's reports own the list. Leaving before Fim is set up
    // also means that m_recargas stays as it is and recarregado is not emitted.
    if (m_monitorando) return;
    const QTreeWidgetItem* anterior = m_lista->primeiroSelecionado();
    // The serial is copied because clear() below deletes the rows, and anterior must not be used
    // after that.
    const QString selecionada = anterior ? TListaEquipamentos::serie(anterior) : QString();
    // While this is set, selecaoMudou ignores the selection changes caused by clearing and
    // rebuilding the rows.
    m_ocupado = true;
    m_btnRecarregar->setEnabled(false);
    // Busy ends and the button comes back whatever way Reload ends.
    struct Fim {
        TFormZEDAPrincipal& janela;
        // Runs last on each way out below, the port-in-use return included, so whoever receives
        // recarregado finds the button enabled and the count already raised.
        ~Fim()
        {
            janela.m_ocupado = false;
            janela.m_btnRecarregar->setEnabled(true);
            ++janela.m_recargas;
            emit janela.recarregado();
        }
    } fim{*this};

    m_lista->setUpdatesEnabled(false);
    m_lista->clear();
    bool portaEmUso = false;
    {
        // Shown again, sorted and captioned also when the discovery fails.
        struct Exibir {
            TListaEquipamentos& lista;
            // Runs at the end of the inner block, before a row is selected and before the
            // port-in-use view replaces the list. The first row picked below is therefore the
            // first in sorted order.
            ~Exibir()
            {
                lista.atualizarTituloIP();
                lista.ordenar();
                lista.ajustarLarguras();
                lista.setUpdatesEnabled(true);
                lista.setVisible(true);
            }
        } exibir{*m_lista};
        // Only a port in use is handled here; other exceptions leave through both guards. When
        // descobrir throws it, consultarManuais is skipped, so no hand-added devices are queried
        // in that pass.
        try {
            descobrir();
            consultarManuais();
        } catch (const EPortaEmUso&) {
            portaEmUso = true;
        }
    }
    if (portaEmUso) {
        mostrarPortaEmUso();
        return;
    }
    // Must come before habilitarPorQuantidade: leaving the port-in-use view enables the update
    // button and "select all" without looking at the row count, and the later call turns them off
    // again for an empty list.
    esconderPortaEmUso();

    // The device selected before is looked up by serial; if it did not come back, the first row
    // takes its place, and an empty list leaves nothing selected.
    QTreeWidgetItem* linha = selecionada.isEmpty() ? nullptr : m_lista->procurar(selecionada);
    if (!linha && m_lista->quantidade() > 0) linha = m_lista->linha(0);
    if (linha) {
        m_lista->setCurrentItem(linha);
        linha->setSelected(true);
    }
    atualizarContagem();
    habilitarPorQuantidade();
    m_ocupado = false;
    // The selection made above was ignored by selecaoMudou while m_ocupado was set, so the details
    // are filled by a direct call.
    if (QTreeWidgetItem* atual = m_lista->primeiroSelecionado()) atualizarDetalhes(atual);
}

// Configured ports come first, in their order, followed by the extra ones not yet present.
// Configured 1000 and 2000 with extras 2000 and 3000 give 1000, 2000, 3000.
TDynArrayPorts TFormZEDAPrincipal::portasBusca() const
{
    TDynArrayPorts portas = m_config.Portas;
    for (std::uint16_t p : m_opcoes.PortasExtras) {
        if (std::find(portas.begin(), portas.end(), p) == portas.end()) portas.push_back(p);
    }
    return portas;
}

// Unlike the ports, the extra networks are appended without a check for duplicates.
TDynArrayRedeVTR1 TFormZEDAPrincipal::redesBusca() const
{
    TDynArrayRedeVTR1 redes = RedesComoPares(m_config.Redes);
    redes.insert(redes.end(), m_opcoes.RedesExtras.begin(), m_opcoes.RedesExtras.end());
    return redes;
}

// Ports and networks have to be set before Descobrir, which hands each device found to
// aoDescobrir. A port already in use leaves as EPortaEmUso, which recarregar catches.
void TFormZEDAPrincipal::descobrir()
{
    TComunicadorVTR1& comunicador = TComunicadorVTR1::Obter();
    LiberarAoFim liberar;
    comunicador.DefinirPortasExtras(portasBusca());
    comunicador.DefinirRedesExtras(redesBusca());
    comunicador.Descobrir([this](const TInfoColetorVTR1& info) { aoDescobrir(info); });
}

void TFormZEDAPrincipal::aoDescobrir(const TInfoColetorVTR1& info)
{
    QTreeWidgetItem* linha = m_lista->procurarOuCriar(info, false);
    m_lista->preencher(linha, info);
    // Comes after preencher so that this icon is the one that stays on the row.
    aplicarImagemSemSonda(linha, info);
}

// Queries each hand-added device in turn over one connection, pointed at the next address before
// its reads. The version, information and network reads fail separately, so a silent device still
// gets its row, with placeholders for what could not be read.
void TFormZEDAPrincipal::consultarManuais()
{
    if (m_manuais.empty()) return;
    TConectorVTR1 conexao;
    conexao.Iniciar();
    struct Parar {
        TConectorVTR1& c;
        // Set up after Iniciar, so Finalizar is called only for a connection that did start.
        ~Parar() { c.Finalizar(); }
    } parar{conexao};

    for (const TInfoColetorVTR1& manual : m_manuais) {
        QTreeWidgetItem* linha = m_lista->procurarOuCriar(manual, true);
        conexao.DefinirIP(manual.EnderecoIP);
        conexao.DefinirPorta(manual.Porta);
        // Starts from the entry the user gave, so whatever the reads below do not replace keeps
        // its saved value.
        TInfoColetorVTR1 lido = manual;
        try {
            lido.Versao = conexao.LerVersao();
        } catch (const EComunicadorVTR1&) {
            lido.Versao = std::string(1, '?');  // assigning the literal trips a false -Wrestrict in GCC 12
        }
        try {
            const NumSerie serie = lido.Info.NumSerie;
            lido.Info = conexao.LerInformacoes();
            lido.Info.NumSerie = serie;  // the row stays keyed by the serial the user gave
        } catch (const EComunicadorVTR1&) {
            // LerInformacoes threw before its result was assigned, so NumSerie still holds the
            // user's serial and only these fields are reset.
            lido.Info.Origem = ORIGEM_APLICACAO;
            lido.Info.Modelo = 0;
            lido.Info.VersaoHardware = 0;
            lido.Info.VersaoBootLoader = 0;
            lido.Info.CPU = 0;
        }
        // Stays empty when the network read works; only a failed read hands preencher a text to
        // show for the MAC.
        std::optional<QString> textoMAC;
        try {
            lido.Rede = conexao.LerConfigIP();
        } catch (const EComunicadorVTR1&) {
            lido.Rede = ConfigIP{};
            textoMAC = QStringLiteral("???");
        }
        m_lista->preencher(linha, lido, textoMAC);
        // excluirManual recognises a deletable row by this icon, so it has to be set even when the
        // reads succeeded.
        m_lista->definirImagem(linha, IMG_MANUAL);
    }
}

// ---------------------------------------------------------------- port in use

bool TFormZEDAPrincipal::portaEmUsoVisivel() const
{
    return m_conteudo->currentWidget() == m_pnlPortaEmUso;
}

void TFormZEDAPrincipal::mostrarPortaEmUso()
{
    m_conteudo->setCurrentWidget(m_pnlPortaEmUso);
    for (QToolButton* b : {m_btnTestes, m_btnConfigs, m_btnAtualizar})
        b->setEnabled(false);
    for (QAction* a :
         {m_actSelecionarTodos, m_actCopiarLista, m_actAdicionarEquipamento, m_actVerConfigStatus, m_actResetCompleto})
        a->setEnabled(false);
    m_mnuAvancado->setEnabled(false);
    // Starting a running timer would begin its interval anew, so a further failure leaves it
    // alone. alternarMonitoramento also takes the active timer as the sign that retries are under
    // way.
    if (!m_novaTentativa.isActive()) m_novaTentativa.start();
}

void TFormZEDAPrincipal::esconderPortaEmUso()
{
    // The timer stops even if the view is not showing. The return below then keeps an ordinary
    // Reload from enabling controls that were disabled for another reason.
    m_novaTentativa.stop();
    if (!portaEmUsoVisivel()) return;
    m_conteudo->setCurrentWidget(m_pnlEquipamentos);
    for (QToolButton* b : {m_btnTestes, m_btnConfigs, m_btnAtualizar})
        b->setEnabled(true);
    for (QAction* a :
         {m_actSelecionarTodos, m_actCopiarLista, m_actAdicionarEquipamento, m_actVerConfigStatus, m_actResetCompleto})
        a->setEnabled(true);
    m_mnuAvancado->setEnabled(true);
}

// Switches the actions that need at least one row, each together with its twin in the context
// menu. Call it after any change in the number of rows.
void TFormZEDAPrincipal::habilitarPorQuantidade()
{
    const bool algum = m_lista->quantidade() > 0;
    m_btnAtualizar->setEnabled(algum);
    for (QAction* a : {m_actAtualizarFirmware, m_popAtualizarFirmware, m_actSelecionarTodos, m_popSelecionarTodos,
                       m_actResetBootLoader, m_popResetBootLoader, m_actInvocarBootLoader, m_popInvocarBootLoader})
        a->setEnabled(algum);
}

void TFormZEDAPrincipal::atualizarContagem()
{
    m_status->definirTexto(3, formatMessage(tr("%d equipamento(s)"), {m_lista->quantidade()}));
}

// ---------------------------------------------------------------- details

void TFormZEDAPrincipal::selecaoMudou()
{
    if (m_ocupado) return;
    // With several rows selected, the details follow the current one. If that row is not itself
    // selected, the first selected row is used, and with none selected the details stay as they
    // were.
    QTreeWidgetItem* linha = m_lista->currentItem();
    if (!linha || !linha->isSelected()) linha = m_lista->primeiroSelecionado();
    if (linha) atualizarDetalhes(linha);
}

void TFormZEDAPrincipal::atualizarDetalhes(QTreeWidgetItem* linha)
{
    m_configStatus->tituloPadrao();
    m_detalhes->mostrar(*linha);
    // The configuration view is refreshed only while visible, which spares the work on each change
    // of selection when it is hidden.
    if (m_configStatus->isVisible()) atualizarConfigStatus();
}

void TFormZEDAPrincipal::alternarConfigStatus()
{
    const bool mostrar = m_actVerConfigStatus->isChecked();
    m_configStatus->setVisible(mostrar);
    if (mostrar && m_lista->primeiroSelecionado()) atualizarConfigStatus();
}

void TFormZEDAPrincipal::atualizarConfigStatus()
{
    const QTreeWidgetItem* linha = m_lista->currentItem();
    if (!linha || !linha->isSelected()) linha = m_lista->primeiroSelecionado();
    if (!linha) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack in Qt, so each set needs its restore, also when atualizar throws.
    struct Cursor {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    m_configStatus->atualizar(TListaEquipamentos::subItem(linha, 0), TListaEquipamentos::subItem(linha, 2),
                              TListaEquipamentos::subItem(linha, 7));
}

// ---------------------------------------------------------------- list actions

void TFormZEDAPrincipal::ordenarPorColuna(int coluna)
{
    // The column is held by the class and not by this one list, so it must be set before ordenar
    // runs.
    TListaEquipamentos::definirColunaOrdenacao(coluna);
    m_lista->ordenar();
}

void TFormZEDAPrincipal::copiarLista()
{
    QApplication::clipboard()->setText(m_lista->textoCopia());
}

void TFormZEDAPrincipal::selecionarTodos()
{
    m_lista->selectAll();
}

void TFormZEDAPrincipal::alternarColuna(int coluna, bool mostrar)
{
    m_lista->mostrarColuna(coluna, mostrar);
}

// Removes the device from the configuration file and from m_manuais before the Reload; left in
// m_manuais, it would get its row back from consultarManuais.
void TFormZEDAPrincipal::excluirManual()
{
    QTreeWidgetItem* linha = m_lista->primeiroSelecionado();
    if (!linha || TListaEquipamentos::imagem(linha) != IMG_MANUAL) return;
    // Copied before the question, because the window may replace rows while the dialog is open;
    // linha is not used after it.
    const QString serie = TListaEquipamentos::serie(linha);
    if (!TFormConfirmacao::ask(formatMessage(tr("Excluir o equipamento %s?"), {serie.toStdString()}))) return;
    ApagarConfigVTR1(serie.toStdString(), arquivoConfig());
    // The entries hold the serial in its protocol form, so each is turned into text to compare
    // with the row's.
    const auto manual = std::find_if(m_manuais.begin(), m_manuais.end(), [&](const TInfoColetorVTR1& m) {
        return QString::fromStdString(SerieParaTexto(m.Info.NumSerie)) == serie;
    });
    // Erasing end() is undefined behaviour, so a serial that was not found is skipped.
    if (manual != m_manuais.end()) m_manuais.erase(manual);
    recarregar();
}

void TFormZEDAPrincipal::menuContexto(const QPoint& posicao)
{
    // The position is relative to the viewport, not to the list widget with its header, so the
    // viewport has to do the mapping.
    m_popup->popup(m_lista->viewport()->mapToGlobal(posicao));
}

}  // namespace zeda
