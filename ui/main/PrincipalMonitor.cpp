// The main window's continuous monitoring: switching it on and off, the
// reports handed over from the listener thread, and the ageing of rows that
// greys a device not heard from and then removes it.

#include "ui/main/TFormZEDAPrincipal.h"

#include "protocol/Erros.h"
#include "protocol/wire/Codec.h"
#include "ui/main/IconesZEDA.h"
#include "ui/main/TBarraStatus.h"
#include "ui/main/TListaEquipamentos.h"
#include "ui/main/TMonitoramento.h"

#include <QAction>
#include <QToolButton>

namespace zeda {

void TFormZEDAPrincipal::alternarMonitoramento()
{
    // The port-in-use view is retrying; monitoring would only fail the same way.
    if (m_novaTentativa.isActive()) return;
    // m_monitorando changes only after iniciar succeeds, so a port in use leaves monitoring off
    // and the Reload controls as they were.
    if (!m_monitorando) {
        try {
            m_monitor->iniciar(portasBusca(), redesBusca());
        } catch (const EPortaEmUso&) {
            mostrarPortaEmUso();
            return;
        }
        m_monitorando = true;
        m_btnRecarregar->setEnabled(false);
        m_popRecarregar->setEnabled(false);
    } else {
        m_monitor->parar();
        m_monitorando = false;
        m_btnRecarregar->setEnabled(true);
        m_popRecarregar->setEnabled(true);
    }
    atualizarTituloEMonitor();
}

void TFormZEDAPrincipal::atualizarTituloEMonitor()
{
    m_status->definirRebaixado(0, m_monitorando);
    m_status->definirTexto(0, m_monitorando ? tr("Monitorar: sim") : tr("Monitorar: não"));
    setWindowTitle(m_monitorando ? m_tituloBase + tr(" (Monitorando)") : m_tituloBase);
}

void TFormZEDAPrincipal::aplicarImagemSemSonda(QTreeWidgetItem* linha, const TInfoColetorVTR1& info)
{
    // All three conditions must hold. The version bound is inclusive: 1.00.30 passes, 1.00.29 does
    // not.
    if (CompararVersao(info.Versao, "1.00.30") >= 0 && !info.RespondeuSeguro && !info.ChavePadrao)
        m_lista->definirImagem(linha, IMG_SEM_SONDA);
}

void TFormZEDAPrincipal::aoRelatorioMonitor(const TInfoColetorVTR1& info)
{
    // A report handed over from the listener thread may still arrive after monitoring was switched
    // off.
    if (!m_monitorando) return;
    const QString serie = QString::fromStdString(SerieParaTexto(info.Info.NumSerie));
    if (QTreeWidgetItem* linha = m_lista->procurar(serie)) {
        TItemEquipamento& item = TListaEquipamentos::item(linha);
        // Tells the next envelhecer pass that the device was heard; that pass clears it again.
        item.Visto = true;
        // A greyed row gets back the icon it had before ageing; the default-key icon is considered
        // only for rows that were not greyed.
        if (item.Ausente) {
            m_lista->definirImagem(linha, item.ImagemSalva);
            item.Ausente = false;
        } else if (info.ChavePadrao) {
            m_lista->definirImagem(linha, IMG_APLICACAO);
        }
        return;
    }
    m_lista->setUpdatesEnabled(false);
    QTreeWidgetItem* linha = m_lista->procurarOuCriar(info, false);
    m_lista->preencher(linha, info);
    aplicarImagemSemSonda(linha, info);
    // A newcomer is selected only when nothing else is, so it does not take the user's selection
    // away.
    if (!m_lista->primeiroSelecionado()) {
        m_lista->setCurrentItem(linha);
        linha->setSelected(true);
    }
    m_lista->ordenar();
    m_lista->ajustarLarguras();
    m_lista->setUpdatesEnabled(true);
    m_lista->atualizarTituloIP();
    atualizarContagem();
    habilitarPorQuantidade();
}

// Each pass moves a silent device one step on. Heard before pass 1, it only loses its Visto mark
// there; still silent, it turns grey in pass 2 and is removed in pass 3. Hand-added rows do not
// age.
void TFormZEDAPrincipal::envelhecer()
{
    if (!m_monitorando) return;
    bool removida = false;
    // The index advances only when the row stays, because a removal moves the next row into
    // position i.
    for (int i = 0; i < m_lista->quantidade();) {
        QTreeWidgetItem* linha = m_lista->linha(i);
        TItemEquipamento& item = TListaEquipamentos::item(linha);
        if (item.Manual) {
            ++i;
        } else if (item.Visto) {
            item.Visto = false;
            ++i;
        } else if (item.Ausente) {
            m_lista->removerLinha(linha);
            removida = true;
        } else {
            // Saved before the grey icon replaces it, so that aoRelatorioMonitor can put it back.
            item.ImagemSalva = TListaEquipamentos::imagem(linha);
            m_lista->definirImagem(linha, IMG_ANTIGO);
            item.Ausente = true;
            ++i;
        }
    }
    if (removida) {
        atualizarContagem();
        habilitarPorQuantidade();
    }
    // Asks again after the marks were cleared, so the answers count for the next pass.
    m_monitor->repetirDescoberta();
}

}  // namespace zeda
