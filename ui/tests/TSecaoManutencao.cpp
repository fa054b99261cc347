/*
 * Sends a binary file to the device as a numbered table and offers a restart on equipment that
 * supports it. The user types or picks a path, and enviarTabela reads that file and passes its
 * bytes to the connector. The path field is the only link between choosing and sending, so the
 * file is opened only at sending time. Both device commands check communication first, and
 * AoAtivar decides whether the restart button is visible.
 */
#include "ui/tests/TSecaoManutencao.h"

#include "app/ChaveEquipamento.h"
#include "app/MensagensEquipamento.h"
#include "protocol/TConectorVTR1.h"
#include "ui/common/Mensagens.h"
#include "ui/tests/RotinasTestes.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {

// Builds the controls, then lays them out and connects them; Retraduzir comes last because it
// writes to the widgets created here.
TSecaoManutencao::TSecaoManutencao(TContextoTestes& contexto, QWidget* parent) : TSecaoTestes(contexto, parent)
{
    setObjectName(QStringLiteral("secManutencao"));
    m_grupoTabela = new QGroupBox(this);
    m_grupoTabela->setObjectName(QStringLiteral("grpAlterarTabela"));
    m_rotuloNumero = new QLabel(m_grupoTabela);
    m_numero = new QLineEdit(QStringLiteral("1"), m_grupoTabela);
    m_numero->setObjectName(QStringLiteral("edtAlterarTabelaNumero"));
    m_rotuloArquivo = new QLabel(m_grupoTabela);
    m_arquivo = new QLineEdit(m_grupoTabela);
    m_arquivo->setObjectName(QStringLiteral("edtAlterarTabelaArquivo"));
    m_escolher = new QPushButton(QStringLiteral("..."), m_grupoTabela);
    m_escolher->setObjectName(QStringLiteral("btnAlterarTabelaArquivo"));
    m_enviar = new QPushButton(m_grupoTabela);
    m_enviar->setObjectName(QStringLiteral("btnAlterarTabelaEnviar"));
    m_reiniciar = new QPushButton(this);
    m_reiniciar->setObjectName(QStringLiteral("btnReiniciarEquipamento"));
    // Hidden until AoAtivar has a model and version to judge by.
    m_reiniciar->hide();

    auto* grade = new QGridLayout(m_grupoTabela);
    grade->addWidget(m_rotuloNumero, 0, 0);
    grade->addWidget(m_numero, 0, 1);
    grade->addWidget(m_rotuloArquivo, 1, 0);
    grade->addWidget(m_arquivo, 1, 1);
    grade->addWidget(m_escolher, 1, 2);
    grade->addWidget(m_enviar, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grupoTabela);
    layout->addWidget(m_reiniciar);

    connect(m_escolher, &QPushButton::clicked, this, guarded([this] { escolherArquivo(); }));
    connect(m_enviar, &QPushButton::clicked, this, guarded([this] { enviarTabela(); }));
    connect(m_reiniciar, &QPushButton::clicked, this, guarded([this] { reiniciar(); }));
    Retraduzir();
}

void TSecaoManutencao::Retraduzir()
{
    m_grupoTabela->setTitle(tr("Altera tabela (EXPERIM.)"));
    m_rotuloNumero->setText(tr("Tabela:"));
    m_rotuloArquivo->setText(tr("Arquivo:"));
    m_enviar->setText(tr("Enviar"));
    m_reiniciar->setText(tr("Reiniciar equipamento"));
}

void TSecaoManutencao::AoAtivar()
{
    const TEstadoTestes& estado = m_contexto.Estado();
    // Evaluated again at each activation, so the button follows the model and version currently
    // held in the state.
    m_reiniciar->setVisible(PodeReiniciarEquipamento(estado.modelo, estado.versao));
}

void TSecaoManutencao::escolherArquivo()
{
    // The dialog opens from the path already in the field, so a second choice starts where the
    // first one ended.
    QFileDialog dialogo(m_contexto.Janela(), tr("Altera tabela (EXPERIM.)"), m_arquivo->text(),
                        tr("Arquivos binários (*.bin)"));
    dialogo.setObjectName(QStringLiteral("dlgAlterarTabelaArquivo"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    // Cancelling keeps the path that was in the field.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    // Qt returns paths with forward slashes; the field shows the platform's form, for example
    // backslashes on Windows, which QFile also accepts when the table is sent.
    m_arquivo->setText(QDir::toNativeSeparators(dialogo.selectedFiles().constFirst()));
}

void TSecaoManutencao::enviarTabela()
{
    if (!m_contexto.VerificarComunicacao()) return;
    // The number is converted before the file is touched, from the text as typed; the field starts
    // at "1".
    const int tabela = InteiroEstrito(m_numero->text().toStdString());
    QFile arquivo(m_arquivo->text());
    // A file that cannot be opened is reported with its path and the system's reason, and nothing
    // is sent.
    if (!arquivo.open(QIODevice::ReadOnly)) {
        showMessage(m_contexto.Janela(),
                    formatMessage(tr("Não foi possível ler o arquivo \"%s\": %s"),
                                  {m_arquivo->text().toStdString(), arquivo.errorString().toStdString()}));
        return;
    }
    const QByteArray dados = arquivo.readAll();
    // The span only points into dados, which must stay alive and unmodified until the call
    // returns. The whole file goes in this single call, and its size is not limited here.
    m_contexto.Conector().AlterarTabela(
        static_cast<std::uint16_t>(tabela),
        ByteSpan(reinterpret_cast<const std::uint8_t*>(dados.constData()), static_cast<std::size_t>(dados.size())));
}

void TSecaoManutencao::reiniciar()
{
    if (!m_contexto.VerificarComunicacao()) return;
    // The question comes after the communication check, so the user is not asked to confirm a
    // restart that could not be sent. Any answer but yes ends here without a command.
    if (!ConfirmarTestes(tr("Reiniciar o equipamento?"))) return;
    m_contexto.Conector().ReiniciarEquipamento();
}

}  // namespace zeda
