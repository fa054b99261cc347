// The tests window's header at work: choosing the device, the serial number
// typed in either form, storing the device's entry, switching communication
// on (with the model-dependent tabs) and off, and the guard every device
// action passes through.

#include "ui/tests/TFormTestes.h"

#include "app/ColunasEquipamento.h"
#include "app/FormasTexto.h"
#include "app/SelecaoTestes.h"
#include "app/TTestDriver.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TNotificador.h"
#include "ui/common/TextosSistema.h"
#include "ui/tests/RotinasTestes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <exception>

namespace zeda {

// ------------------------------------------------------------------ selection

void TFormTestes::DefinirConhecidos(TListaConfigVTR1 conhecidos)
{
    // Only stores the list; the combo changes when MontarSelecao runs.
    m_conhecidos = std::move(conhecidos);
}

// Rebuilds m_selecionaveis and the combo together, because item i of the combo must stand for
// entry i of the list. Signals are blocked so that the refill does not clear the type label.
void TFormTestes::MontarSelecao()
{
    m_selecionaveis = MesclarSelecao(m_conhecidos, CarregarConfigsVTR1(m_arquivoConfig));
    const QSignalBlocker bloqueio(m_cboNumSerie);
    const QString texto = m_cboNumSerie->currentText();
    m_cboNumSerie->clear();
    for (const TConfiguracaoVTR1& e : m_selecionaveis)
        m_cboNumSerie->addItem(QString::fromStdString(e.NumSerie));
    // Adding to an empty combo selects its first item and overwrites the edit, so the selection is
    // removed and the earlier text put back.
    m_cboNumSerie->setCurrentIndex(-1);
    m_cboNumSerie->setEditText(texto);
}

// Sets texts only and selects no item; the entry is looked up later from the serial's text.
void TFormTestes::DefinirDispositivo(const QString& numSerie, const QString& endereco)
{
    m_cboNumSerie->setEditText(numSerie);
    m_edtEnderecoIP->setText(endereco);
}

// Searches by the text in the edit and not by currentIndex, which can still point at an older
// choice after the user types. Gives -1 when no item equals the whole text.
int TFormTestes::indiceDoNumSerie() const
{
    return m_cboNumSerie->findText(m_cboNumSerie->currentText(), Qt::MatchExactly);
}

// The pointer leads into m_selecionaveis, so it must not be kept across MontarSelecao or
// SalvarSelecao, which change that list.
const TConfiguracaoVTR1* TFormTestes::DispositivoSelecionado() const
{
    const int i = indiceDoNumSerie();
    if (i < 0 || i >= static_cast<int>(m_selecionaveis.size())) return nullptr;
    return &m_selecionaveis[static_cast<std::size_t>(i)];
}

QString TFormTestes::NumSerieTexto() const
{
    return m_cboNumSerie->currentText();
}

QString TFormTestes::EnderecoTexto() const
{
    return m_edtEnderecoIP->text();
}

void TFormTestes::DefinirEnderecoTexto(const QString& texto)
{
    // The edit is read-only while communication is on; the sections hear of
    // the change as of a typed one.
    m_edtEnderecoIP->setText(texto);
}

void TFormTestes::SelecionarDispositivo(int indiceItem)
{
    if (indiceItem < 0 || indiceItem >= static_cast<int>(m_selecionaveis.size())) return;
    // A device handed over by the main window is where the list saw it last.
    const TConfiguracaoVTR1* entrada = &m_selecionaveis[static_cast<std::size_t>(indiceItem)];
    if (const TConfiguracaoVTR1* conhecido = BuscarConfigPorNumSerie(m_conhecidos, entrada->NumSerie))
        entrada = conhecido;
    {
        const QSignalBlocker bloqueio(m_cboNumSerie);
        m_cboNumSerie->setCurrentIndex(indiceItem);
    }
    m_edtEnderecoIP->setText(QString::fromStdString(TextoEndereco(entrada->EnderecoIP, entrada->Porta)));
    paraCadaSecao([](TSecaoTestes& s) { s.AoSelecionar(); });
    Notificador().notify(std::make_unique<TNotificacao>(KIND_SELECAO));
}

// Text that has no canonical form is left as typed. A canonical serial found in the list selects
// its item and so also fills in the address. One that is not in the list replaces the typed form
// and clears the address; if it was already typed in canonical form, both fields stay as they are.
void TFormTestes::SairDoNumSerie()
{
    const QString digitado = m_cboNumSerie->currentText();
    const std::optional<std::string> canonica = SerieCanonica(digitado.trimmed().toStdString());
    if (!canonica) return;
    const QString texto = QString::fromStdString(*canonica);
    const int item = m_cboNumSerie->findText(texto, Qt::MatchExactly);
    if (item >= 0) {
        SelecionarDispositivo(item);
    } else if (texto != digitado) {
        m_cboNumSerie->setEditText(texto);
        m_edtEnderecoIP->clear();
    }
}

bool TFormTestes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cboNumSerie->lineEdit() && event->type() == QEvent::FocusOut) {
        // The wrapped call runs at once, and the event still goes on to the base class, so the
        // edit handles its loss of focus as usual.
        guarded([this] { SairDoNumSerie(); })();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormTestes::enderecoEditado()
{
    paraCadaSecao([](TSecaoTestes& s) { s.AoMudarEndereco(); });
}

// Saves the header's serial and address as an entry in the settings file, adding it to the list
// when it is new. An empty serial is ignored without a message, while an invalid address is
// reported and nothing is changed.
void TFormTestes::SalvarSelecao()
{
    const std::string serie = m_cboNumSerie->currentText().toStdString();
    const EnderecoPorta endereco = LerEnderecoPorta(m_edtEnderecoIP->text().trimmed().toStdString());
    if (serie.empty()) return;
    if (!endereco.Valido) {
        showMessage(this, tr("Endereço IP inválido"));
        return;
    }
    const TListaConfigVTR1 armazenados = CarregarConfigsVTR1(m_arquivoConfig);
    int item = indiceDoNumSerie();
    if (item < 0) {
        TConfiguracaoVTR1& nova = AdicionarConfigVTR1(m_selecionaveis, serie);
        nova.EnderecoIP = endereco.IP;
        nova.Porta = endereco.Porta;
        SalvarConfigVTR1(EntradaParaGuardar(nova, armazenados), m_arquivoConfig);
        // The new item goes to the end of the combo, so its index is the last one; the blocker
        // keeps the addition from sending signals.
        const QSignalBlocker bloqueio(m_cboNumSerie);
        m_cboNumSerie->addItem(QString::fromStdString(serie));
        item = m_cboNumSerie->count() - 1;
    } else {
        TConfiguracaoVTR1& existente = m_selecionaveis[static_cast<std::size_t>(item)];
        existente.EnderecoIP = endereco.IP;
        existente.Porta = endereco.Porta;
        SalvarConfigVTR1(EntradaParaGuardar(existente, armazenados), m_arquivoConfig);
    }
    // The known devices must get the new address too: SelecionarDispositivo prefers their entry
    // and would otherwise put the old address back in the header.
    if (TConfiguracaoVTR1* conhecido = BuscarConfigPorNumSerie(m_conhecidos, serie)) {
        conhecido->EnderecoIP = endereco.IP;
        conhecido->Porta = endereco.Porta;
    }
    SelecionarDispositivo(item);
}

// -------------------------------------------------------------- communication

void TFormTestes::alternarComunicacao(bool ligar)
{
    if (ligar) {
        AtivarComunicacao();
    } else {
        DesativarComunicacao();
    }
}

// Clears the box without its toggled signal, which would run DesativarComunicacao and tell the
// sections to stop something that never started.
void TFormTestes::desmarcarComunicacao()
{
    const QSignalBlocker bloqueio(m_chkAtivarComunicacao);
    m_chkAtivarComunicacao->setChecked(false);
}

// The address is made read-only instead of disabled, so it can still be selected and copied while
// communication is on.
void TFormTestes::travarCabecalho(bool travar)
{
    m_cboNumSerie->setEnabled(!travar);
    m_edtEnderecoIP->setReadOnly(travar);
}

void TFormTestes::AtivarComunicacao()
{
    const int item = indiceDoNumSerie();
    if (item >= 0) {
        // The selection fills the address in; what the user typed wins.
        const QString digitado = m_edtEnderecoIP->text();
        SelecionarDispositivo(item);
        m_edtEnderecoIP->setText(digitado);
    }
    {
        const QSignalBlocker bloqueio(m_chkAtivarComunicacao);
        m_chkAtivarComunicacao->setChecked(true);
    }
    if (m_cboNumSerie->currentText().trimmed().isEmpty()) {
        // Nothing was started: the box must not claim otherwise.
        desmarcarComunicacao();
        showMessage(this, tr("Escolha ou digite um número de série"));
        return;
    }
    const EnderecoPorta endereco = LerEnderecoPorta(m_edtEnderecoIP->text().trimmed().toStdString());
    if (!endereco.Valido) {
        desmarcarComunicacao();
        showMessage(this, tr("Endereço IP inválido"));
        return;
    }

    TConectorVTR1& conector = Conector();
    try {
        conector.DefinirIP(endereco.IP);
        conector.DefinirPorta(endereco.Porta);
        m_driver->Start();
        m_estado.ativo = true;
        m_estado.ip = endereco.IP;
        m_estado.porta = endereco.Porta;
        travarCabecalho(true);
        conector.DefinirChaveConector({});

        m_estado.leuAoAtivar = m_chkMostrarAoAtivar->isChecked();
        m_estado.respondeuAoAtivar = false;
        if (m_estado.leuAoAtivar) lerAoAtivar();

        m_estado.modelo = conector.ModeloEquipamento();
        m_lblTipo->setText(QString::fromStdString(RotuloTipo(m_estado.modelo)));
        if (m_estado.modelo == 3) conector.DefinirTimeout(TIMEOUT_VTR3_MS);
        m_estado.versao = conector.Versao();
        aplicarLayout();
    } catch (const std::exception& e) {
        if (!m_driver->Started()) {
            // The connector could not start (a port taken): nothing is on.
            m_estado.ativo = false;
            desmarcarComunicacao();
        }
        showMessage(this, tr("Erro: ") + TraduzirSistema(e.what()));
    }
}

// The two reads are independent: when the serial fails, the version is still tried, and one answer
// is enough to set respondeuAoAtivar. Exceptions other than EComunicadorVTR1 pass on to the catch
// in AtivarComunicacao.
void TFormTestes::lerAoAtivar()
{
    TConectorVTR1& conector = Conector();
    try {
        MostrarValor(m_edtNumSerie, QString::fromStdString(conector.LerNumSerie()));
        m_estado.respondeuAoAtivar = true;
    } catch (const EComunicadorVTR1&) {
        MostrarErroLeitura(m_edtNumSerie);
    }
    try {
        MostrarValor(m_edtVersao, QString::fromStdString(conector.LerVersao()));
        m_estado.respondeuAoAtivar = true;
    } catch (const EComunicadorVTR1&) {
        MostrarErroLeitura(m_edtVersao);
    }
}

// The enum values are used directly as tab indexes. The tabs are shown or hidden before the
// sections hear AoAtivar.
void TFormTestes::aplicarLayout()
{
    const AbasModelo abas = AbasDoModelo(m_estado.modelo);
    m_pctGeral->setTabVisible(static_cast<int>(PaginaTestes::Imagem), abas.Imagem);
    m_pctGeral->setTabVisible(static_cast<int>(PaginaTestes::Etc), abas.Etc);
    m_pctGeral->setTabVisible(static_cast<int>(PaginaTestes::Arquivos), abas.Arquivos);
    paraCadaSecao([](TSecaoTestes& s) { s.AoAtivar(); });
}

void TFormTestes::DesativarComunicacao()
{
    {
        // Runs with the box already clear or, on a direct call, still checked; the blocker keeps
        // it from calling back here.
        const QSignalBlocker bloqueio(m_chkAtivarComunicacao);
        m_chkAtivarComunicacao->setChecked(false);
    }
    // Sections stop their timers and workers while the connector still runs.
    paraCadaSecao([](TSecaoTestes& s) { s.AoDesativar(); });
    m_driver->Stop();
    m_estado.ativo = false;
    travarCabecalho(false);
}

bool TFormTestes::VerificarComunicacao()
{
    if (m_driver->Started()) return true;
    if (!ConfirmarTestes(tr("Comunicação não está ativada. Ativar comunicação?"))) return false;
    // Checking the box runs AtivarComunicacao before setChecked returns, so Started() already
    // tells whether it worked.
    m_chkAtivarComunicacao->setChecked(true);
    return m_driver->Started();
}

// ------------------------------------------------------------ information page

void TFormTestes::LerNumSerie()
{
    if (!VerificarComunicacao()) return;
    // The read comes before the edit is touched, so one that throws leaves the old text in place;
    // only lerAoAtivar marks a failure in red.
    MostrarValor(m_edtNumSerie, QString::fromStdString(Conector().LerNumSerie()));
}

void TFormTestes::LerVersao()
{
    if (!VerificarComunicacao()) return;
    MostrarValor(m_edtVersao, QString::fromStdString(Conector().LerVersao()));
}

}  // namespace zeda
