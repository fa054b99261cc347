// The main window's actions: the firmware file, clearing the ARP cache, the
// device password panel, the about box, adding a device, the search options
// and the status bar's panels.

#include "ui/main/TFormZEDAPrincipal.h"

#include "app/RegistroDriver.h"
#include "protocol/Erros.h"
#include "protocol/Vizinhos.h"
#include "support/VersaoArquivo.h"
#include "ui/common/Mensagens.h"
#include "ui/main/TBarraStatus.h"
#include "ui/main/TFormConfiguracoes.h"
#include "ui/main/TFormConfiguracoesBusca.h"
#include "ui/main/TFormNovoEquipamento.h"
#include "ui/main/TListaEquipamentos.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace zeda {

void TFormZEDAPrincipal::salvarConfiguracao()
{
    SalvarConfiguracaoGeral(m_config, arquivoConfig());
}

void TFormZEDAPrincipal::escolherArquivoFirmware()
{
    QFileDialog dialogo(this, tr("Carregar arquivo de firmware"),
                        QFileInfo(QString::fromStdString(m_config.ArquivoFirmware)).absolutePath(),
                        tr("Firmware files (*.imb *.bin)"));
    dialogo.setObjectName(QStringLiteral("dlgArquivoFirmware"));
    // The toolkit's own dialog, the same on every desktop (and under test).
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    const QString arquivo = QDir::toNativeSeparators(dialogo.selectedFiles().constFirst());
    m_config.ArquivoFirmware = arquivo.toStdString();
    m_status->definirTexto(2, arquivo);
    salvarConfiguracao();
}

void TFormZEDAPrincipal::limparTabelaARP()
{
    try {
        LimparTabelaVizinhos();
    } catch (const EPermissaoNegada&) {
        showMessage(this, tr("Você deve executar esse programa como administrador para limpar a tabela ARP."));
        return;
    }
    showMessage(this, tr("Tabela ARP foi apagada com êxito."));
}

void TFormZEDAPrincipal::alternarChave(bool pressionado)
{
    m_pnlChave->setVisible(pressionado);
    if (!pressionado) return;
    m_edtChave->clear();
    m_edtChave->setFocus();
}

void TFormZEDAPrincipal::usarChave()
{
    // A password the devices could not derive a key from is refused here, and
    // the panel stays open to correct it.
    DefinirSenhaEquipamento(m_edtChave->text().toStdString());
    m_pnlChave->hide();
    m_btnChave->setChecked(false);
}

void TFormZEDAPrincipal::sobre()
{
    showMessage(this, QString::fromLatin1(TITULO) + QLatin1Char('\n') +
                          formatMessage(tr("Versão %s"), {VersaoArquivo()}) + QLatin1Char('\n') +
                          tr("Ferramenta de manutenção dos equipamentos Brevanor."));
}

void TFormZEDAPrincipal::adicionarEquipamento()
{
    TInfoColetorVTR1 registro;
    if (!TFormNovoEquipamento::run(registro, this)) return;
    // Stored first, so the device is remembered even if the reload fails.
    SalvarConfigVTR1(manualDeviceEntry(registro), arquivoConfig());
    const auto mesmo = std::find_if(m_manuais.begin(), m_manuais.end(), [&](const TInfoColetorVTR1& m) {
        return m.Info.NumSerie == registro.Info.NumSerie;
    });
    if (mesmo != m_manuais.end()) {
        *mesmo = registro;
    } else {
        m_manuais.push_back(registro);
    }
    recarregar();
}

void TFormZEDAPrincipal::opcoesBusca()
{
    if (!TFormConfiguracoesBusca::run(m_config, this)) return;
    salvarConfiguracao();
    recarregar();
}

void TFormZEDAPrincipal::configuracoes()
{
    std::vector<DispositivoConfiguracao> dispositivos;
    for (const QTreeWidgetItem* linha : m_lista->selecionadosEmOrdem())
        dispositivos.push_back({TListaEquipamentos::serie(linha).toStdString(), linha->text(COL_IP).toStdString()});
    TFormConfiguracoes::executar(dispositivos, this);
}

void TFormZEDAPrincipal::cliqueStatus(int painel)
{
    if (painel == 0) alternarMonitoramento();
    if (painel == 1) alternarMultiJanela();
}

void TFormZEDAPrincipal::alternarMultiJanela()
{
    m_multiJanela = !m_multiJanela;
    m_status->definirRebaixado(1, m_multiJanela);
    m_status->definirTexto(1, m_multiJanela ? tr("MJ: sim") : tr("MJ: não"));
}

}  // namespace zeda
