// The main window opens the hardware tests window on the devices its list
// shows: modal, with monitoring held and a Reload afterwards, or, in
// multi-window mode, as one more window of its own.

#include "ui/main/TFormZEDAPrincipal.h"

#include "app/ColunasEquipamento.h"
#include "app/FormasTexto.h"
#include "ui/main/TListaEquipamentos.h"
#include "ui/main/TMonitoramento.h"
#include "ui/tests/TFormTestes.h"

#include <QTreeWidgetItem>

#include <memory>

namespace zeda {
namespace {

// Puts monitoring back when the modal tests window is done, also when it
// failed.
class MonitoramentoSuspenso {
public:
    MonitoramentoSuspenso(TMonitoramento& monitor, bool monitorando) : m_monitor(monitor), m_ativo(monitorando)
    {
        if (m_ativo) m_monitor.suspender();
    }
    ~MonitoramentoSuspenso()
    {
        if (m_ativo) m_monitor.retomar();
    }
    MonitoramentoSuspenso(const MonitoramentoSuspenso&) = delete;
    MonitoramentoSuspenso& operator=(const MonitoramentoSuspenso&) = delete;

private:
    TMonitoramento& m_monitor;
    bool m_ativo;
};

}  // namespace

void TFormZEDAPrincipal::testes()
{
    TListaConfigVTR1 conhecidos;
    for (int i = 0; i < m_lista->quantidade(); ++i) {
        const QTreeWidgetItem* linha = m_lista->linha(i);
        const EnderecoPorta endereco = LerEnderecoPorta(linha->text(COL_IP).toStdString());
        TConfiguracaoVTR1& c = AdicionarConfigVTR1(conhecidos, TListaEquipamentos::serie(linha).toStdString());
        c.EnderecoIP = endereco.IP;
        c.Porta = endereco.Porta;
    }

    auto janela = std::make_unique<TFormTestes>(arquivoConfig(), this);
    if (m_multiJanela) {
        // The window frees itself when closed; several may be open at once.
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->setModal(false);
    }
    janela->DefinirConhecidos(std::move(conhecidos));
    janela->MontarSelecao();
    if (const QTreeWidgetItem* linha = m_lista->primeiroSelecionado()) {
        janela->DefinirDispositivo(TListaEquipamentos::serie(linha), linha->text(COL_IP));
        janela->AtivarComunicacao();
    }
    if (m_multiJanela) {
        janela.release()->show();
        return;
    }
    {
        const MonitoramentoSuspenso suspenso(*m_monitor, m_monitorando);
        janela->exec();
        janela.reset();
        recarregar();
    }
}

}  // namespace zeda
