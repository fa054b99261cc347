// The main window's firmware update of the selected rows: the checks before
// anything is sent, then one firmware window per device in list order, the
// counter above the list, and a summary at the end when there were several.

#include "ui/main/TFormZEDAPrincipal.h"

#include "app/ColunasEquipamento.h"
#include "app/ConferenciaFirmware.h"
#include "app/FormasTexto.h"
#include "app/RegistroDriver.h"
#include "app/TThreadAtualizacao.h"
#include "ui/common/Mensagens.h"
#include "ui/main/IconesZEDA.h"
#include "ui/main/TFormAtualizaFirmware.h"
#include "ui/main/TFormConfirmacao.h"
#include "ui/main/TFormResumoAtualizacao.h"
#include "ui/main/TListaEquipamentos.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <filesystem>
#include <vector>

namespace zeda {

void TFormZEDAPrincipal::atualizarFirmware()
{
    if (m_config.ArquivoFirmware.empty()) {
        showMessage(this, tr("Arquivo de firmware não foi carregado."));
        return;
    }
    const QList<QTreeWidgetItem*> selecionados = m_lista->selecionadosEmOrdem();
    if (selecionados.isEmpty()) {
        showMessage(this, tr("Selecione um item"));
        return;
    }
    const std::filesystem::path caminho(m_config.ArquivoFirmware);
    const std::string arquivo = caminho.filename().string();

    std::vector<EquipamentoFirmware> conferir;
    for (const QTreeWidgetItem* linha : selecionados) {
        conferir.push_back({TListaEquipamentos::serie(linha).toStdString(), linha->text(COL_TIPO).toStdString(),
                            linha->text(COL_VERSAO).toStdString()});
    }
    if (const auto recusa = ConferirModeloFirmware(conferir, arquivo)) {
        showMessage(this, QString::fromStdString(*recusa));
        return;
    }
    if (!TFormConfirmacao::ask(tr("Tem certeza que quer atualizar o firmware dos equipamentos selecionados?"))) return;

    LogDriver();
    const int total = static_cast<int>(selecionados.size());
    mostrarProgresso(tr("Atualizando..."), total);
    // The panel goes however the batch ends.
    struct Fim {
        TFormZEDAPrincipal& janela;
        ~Fim() { janela.esconderProgresso(); }
    } fim{*this};

    const QString textoArquivo =
        formatMessage(tr("%s em %s"), {arquivo, caminho.parent_path().string()});
    std::vector<ResumoEquipamento> resumo;
    // Each row leaves the selection after its turn, so the row in turn is
    // always the first selected one (which the boot-loader reset acts on).
    for (int contador = 1; contador <= total; ++contador) {
        QTreeWidgetItem* linha = m_lista->primeiroSelecionado();
        if (!linha) break;
        // Copied now: the row may be replaced while the window is open.
        const QString serie = TListaEquipamentos::serie(linha);
        const QString modelo = linha->text(COL_TIPO);
        const QString endereco = linha->text(COL_IP);

        m_emBootLoader = false;
        if (TListaEquipamentos::imagem(linha) == IMG_APLICACAO) {
            m_lblContador->setText(formatMessage(tr("%d de %d"), {contador, total}));
            m_pbProgresso->setValue(contador);
        } else {
            resetBootLoader(false);
        }

        QApplication::processEvents();
        ParametrosAtualizacao p;
        p.NumSerie = serie.toStdString();
        const EnderecoPorta e = LerEnderecoPorta(endereco.toStdString());
        p.IP = e.IP;
        p.Porta = e.Porta;
        p.ArquivoFirmware = m_config.ArquivoFirmware;
        p.FamiliaArquivos = EhFamiliaArquivos(modelo.toStdString());
        p.FamiliaTFTP = EhFamiliaTFTP(modelo.toStdString());
        p.MostrarSucesso = total == 1;
        p.EmBootLoader = m_emBootLoader;
        FimAtualizacaoJanela resultado;
        {
            TFormAtualizaFirmware janela(this);
            janela.definirEquipamento(serie);
            janela.definirArquivo(textoArquivo);
            if (total > 1) janela.mostrarGeral(total, contador - 1);
            resultado = janela.atualizar(p);
        }
        resumo.push_back({serie, endereco, resultado});

        if (QTreeWidgetItem* depois = m_lista->procurar(serie)) depois->setSelected(false);
    }
    esconderProgresso();
    recarregar();
    if (total > 1) TFormResumoAtualizacao::mostrar(resumo, this);
}

}  // namespace zeda
